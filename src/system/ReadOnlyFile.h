#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "system/FileIdentity.h"

namespace tegami {

// A regular file open for reading. The program reads every file it is given
// through this class: the file is opened once, checked on the open handle and
// read through that handle, so that what is checked is what is read.
class ReadOnlyFile {
 public:
  // Opens the file at `path` for reading, following symbolic links, and never
  // waits: a FIFO, a device, a socket or a folder is refused at once.
  // Throws FileMissing when nothing at all is at `path` (neither a file nor a
  // link; also when a folder on the way is missing), LinkTargetMissing for a
  // symbolic link whose target is gone, FileError for every other failure.
  // The messages read 「path」を開けません（reason）.
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The length of the file when it was opened.
  std::uint64_t size() const { return size_; }
  // The file that was opened (not whatever `path` names later).
  FileIdentity identity() const { return identity_; }

  // Reads up to `count` bytes at the current position into `buffer` and
  // returns how many were read: fewer only at the end of the file, 0 there.
  // Throws FileError (「path」を読み込めません（reason）).
  std::size_t Read(char* buffer, std::size_t count);

 private:
  std::filesystem::path path_;
  std::intptr_t handle_;  // the system's descriptor or handle
  std::uint64_t size_ = 0;
  FileIdentity identity_;
};

// The whole of a small file (a settings file, a key file) read through
// ReadOnlyFile: at most `limit` bytes. A longer file, or one that grows past
// `limit` while it is read, is refused, so that no file can make the program
// read without end. Throws as ReadOnlyFile does.
std::string ReadSmallFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace tegami
