/*
 * Words a file failure as one Japanese sentence, its reason taken from an errno or given as text.
 */
#include "system/FileError.h"

#include "system/SystemError.h"

namespace tegami {

FileError MakeFileError(const std::filesystem::path& path, const std::string& action, int error_number) {
  std::string message = "「" + path.string() + "」を" + action;
  // With 0 the message ends after the action, without brackets.
  if (error_number != 0) message += "（" + DescribeSystemError(error_number) + "）";
  return FileError(message, path, error_number);
}

FileError MakeFileError(const std::filesystem::path& path, const std::string& action, const std::string& reason) {
  // The 0 makes the POSIX erase rethrow this error unchanged, keeping its reason.
  return FileError("「" + path.string() + "」を" + action + "（" + reason + "）", path, 0);
}

}  // namespace tegami
