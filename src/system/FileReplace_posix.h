#pragma once

// The two ways of ReplaceFileAtomically and CreatePrivateFile on POSIX
// systems, for the tests of the way that a system without unnamed files takes.

#include <filesystem>
#include <functional>
#include <string>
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

// The folder's one temporary name for saves of the file named `target_name`:
// a save of that file writes there, locked, and a later save removes the file
// at that name whose lock no one holds (the file of a killed save).
std::string SharedTemporaryName(std::string_view target_name);

}  // namespace tegami::posix
