#pragma once

#include <cstdint>

namespace tegami {

// Which file an open file is, whatever names it has or gets later: on POSIX
// the device and the inode number, on Windows the volume's serial number and
// the file's index. Two names with equal identities name the same file.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace tegami
