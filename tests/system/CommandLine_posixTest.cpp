// The command line's arguments on POSIX systems: as paths they are argv's
// very bytes, also where those are no valid UTF-8 and their text is lossy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/CommandLine.h"

namespace tegami {
namespace {

TEST(CommandLinePosixTest, PathsAreTheArgumentsBytesWhatEverTheirText) {
  std::string program = "tegami";
  std::string invalid = "\xff.dtrs";
  std::string twin = "\xef\xbf\xbd.dtrs";
  std::string relative = "link/../m.dtrs";
  std::vector<char*> argv{program.data(), invalid.data(), twin.data(), relative.data(), nullptr};
  const int argc = static_cast<int>(argv.size()) - 1;

  const std::vector<std::filesystem::path> paths = CommandLinePaths(argc, argv.data());
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0].native(), invalid);
  EXPECT_EQ(paths[1].native(), twin);
  EXPECT_EQ(paths[2].native(), relative) << "nothing is cleaned";
  const std::vector<std::u16string> texts = CommandLineArguments(argc, argv.data());
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], texts[1]) << "the text of the invalid name reads as its twin's";
}

}  // namespace
}  // namespace tegami
