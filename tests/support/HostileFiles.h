#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tegami::testing {

// Things other than a small regular file that may be found where the program
// reads a file of its own (the settings file, the key file): each is made at
// a path in an empty folder.
struct HostileFile {
  std::string name;
  std::function<void(const std::filesystem::path&)> make;
  bool dangling_link = false;  // a link whose target is gone
};

// A FIFO, a link to a FIFO, links to /dev/zero and /dev/urandom, links whose
// target is gone (into a missing folder, and beside the link), a folder, and
// a regular file holding `oversized_contents` (a sound file made too long);
// of these, those that the system can make.
std::vector<HostileFile> HostileFiles(const std::string& oversized_contents);

}  // namespace tegami::testing
