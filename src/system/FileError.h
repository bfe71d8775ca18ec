#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tegami {

// A file that could not be read, written, replaced or removed. The message is
// Japanese and names the file and the reason, ready to be shown to the user.
class FileError : public std::runtime_error {
 public:
  FileError(std::string message, std::filesystem::path path, int error_number)
      : std::runtime_error(std::move(message)), path_(std::move(path)), error_number_(error_number) {}

  const std::filesystem::path& path() const noexcept { return path_; }
  // The errno of the failed call, or 0 when the failure was not a system call's.
  int error_number() const noexcept { return error_number_; }

 private:
  std::filesystem::path path_;
  int error_number_;
};

// Builds the FileError for a failed system call: `action` says what could not
// be done ("保存できません"), the message then reads
// 「path」を保存できません（reason）.
FileError MakeFileError(const std::filesystem::path& path, const std::string& action, int error_number);

// The same for a failure that is no system call's: 「path」を<action>（reason）,
// with error_number() 0.
FileError MakeFileError(const std::filesystem::path& path, const std::string& action, const std::string& reason);

// Nothing at all is at the path: no file, and no symbolic link either (a link
// whose target is gone is a FileError of its own, not a missing file).
class FileMissing : public FileError {
 public:
  using FileError::FileError;
};

// A symbolic link is at the path, but its target is gone.
class LinkTargetMissing : public FileError {
 public:
  using FileError::FileError;
};

}  // namespace tegami
