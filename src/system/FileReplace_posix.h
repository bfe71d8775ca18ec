#pragma once

// The two ways of ReplaceFileAtomically and CreatePrivateFile on POSIX
// systems, for the tests of the way that a system without unnamed files takes;
// and the steps that the erase of a file (FileErase_posix.cpp) shares with
// them.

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

// 16 hex digits drawn at random, afresh at each call: the unguessable part of
// a name that only this program is to use.
std::string RandomHexDigits();

// Whether `error`, from renameat2 with RENAME_NOREPLACE, says that the system
// or the file system cannot rename that way.
bool MeansNoRenameWithoutReplacing(int error);

// Whether `error`, from linkat, says that the file system makes no hard links
// (FAT, also through FUSE).
bool MeansNoHardLinks(int error);

// Renames `from` to `to` in `folder` once `to` was seen free: the last way
// where the file system can neither rename without replacing nor link. 0 or
// the errno, EEXIST when `to` is taken.
int RenameOnceSeenFree(int folder, const char* from, const char* to);

}  // namespace tegami::posix
