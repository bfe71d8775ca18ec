#pragma once

// The two ways of ReplaceFileAtomically and CreatePrivateFile on POSIX
// systems, for the tests of the way that a system without unnamed files takes.

#include <filesystem>
#include <functional>
#include <string_view>

namespace tegami::posix {

enum class NewFile {
  kUnnamedWherePossible,  // O_TMPFILE, the named way where the file system has none
  kNamed,                 // a temporary name from the start
};

void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents, NewFile way);
void ReplaceFileAtomically(const std::filesystem::path& target, const std::function<std::string_view()>& next_piece,
                           NewFile way);
void CreatePrivateFile(const std::filesystem::path& path, std::string_view contents, NewFile way);

// The temporary files of this program's saves in the folder whose process is
// gone, and those that earlier versions left beside `target_name`, are
// removed. Failures are ignored: this is tidying, not the save.
void RemoveStaleTemporaryFiles(int folder, std::string_view target_name);

}  // namespace tegami::posix
