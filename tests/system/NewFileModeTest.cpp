// A file the program creates gets the permissions that the user's umask
// leaves of read and write for all, as a file saved by any editor does: a
// message meant to be handed on stays readable by those the user lets read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "codec/CipherDecode.h"
#include "system/FileReplace.h"
#include "system/NativePath.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::TempDirectory;

class Umask {
 public:
  explicit Umask(mode_t mask) : earlier_(::umask(mask)) {}
  ~Umask() { ::umask(earlier_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t earlier_;
};

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(NewFileModeTest, ANewFileHasWhatTheUmaskLeavesOfReadAndWriteForAll) {
  const struct Case {
    mode_t umask, mode;
  } cases[] = {{022, 0644}, {027, 0640}, {002, 0664}, {077, 0600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << c.umask);
    TempDirectory folder;
    const Umask mask(c.umask);
    ReplaceFileAtomically(folder / "new", "contents");
    EXPECT_EQ(ModeOf(folder / "new"), c.mode);
  }
}

TEST(NewFileModeTest, ANewMessageFileIsReadableWhereTheUmaskAllows) {
  TempDirectory folder;
  const Umask mask(022);
  MessageRecord record;
  LoadCodeTable(record);
  record.SavePath = PathText(folder / "m.dtrs");
  record.SourceText = u"手紙";
  EncodeMessageFile(record);
  EXPECT_EQ(ModeOf(folder / "m.dtrs"), 0644u);
}

}  // namespace
}  // namespace tegami
