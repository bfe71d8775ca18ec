#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace tegami {

// Replaces the file at `target` with exactly `contents`, so that a reader sees
// either the whole earlier file or the whole new one, never a mixture or a
// torn file, also when the program is killed or the machine stops halfway:
// the bytes go to a new file in the same folder, are flushed to the disk, and
// the new file is renamed over `target`; the folder is then flushed too.
//
// - No temporary file outlives the save. Where the system can, the new file
//   has no name until the moment of the rename; elsewhere a short temporary
//   name is used and removed on failure. On POSIX systems the temporary file
//   that a killed save of the same file left is removed at the next save,
//   found by one name (never by listing the folder, so a save costs the same
//   in a folder of any size); files of other programs are never removed.
// - Temporary names are short, so every name the folder accepts can be saved.
// - A symbolic link at `target` (or a chain of them) is kept: its final target
//   is replaced, as editors do. A link whose target is missing gets one.
// - A replaced file keeps its permission bits, without setuid, setgid and
//   sticky, and on POSIX systems its owner and group where the saver may set
//   them (where the group cannot be kept, the new group gets no more rights
//   than everyone has); a new file gets the user's usual ones (0666 less the
//   umask). A file system that has no owners or modes (FAT) and refuses to
//   set them is no failure.
//
// Throws FileError when any step fails, and when `target` is a folder or
// another thing that is no regular file. Whatever was at `target` is then
// left untouched and no new file stays behind.
void ReplaceFileAtomically(const std::filesystem::path& target, std::string_view contents);

// The same for contents made piece by piece, so that a large file is neither
// held whole in memory nor waits for the disk only at the end: `next_piece`
// gives the next piece (valid until the following call) and the empty piece
// at the end. What it throws is thrown on, after the new file is removed;
// the earlier file is then left untouched.
void ReplaceFileAtomically(const std::filesystem::path& target,
                           const std::function<std::string_view()>& next_piece);

// Creates a new file at `path` holding exactly `contents`, readable and
// writable by its owner only (0600) from its first moment, in one step: the
// file appears whole under its name or not at all, also when the program is
// killed or a write fails (a file size limit, a full disk). Never replaces
// anything: an existing file, link (even one whose target is missing) or
// folder at `path` is an error (EEXIST).
// Works on file systems without modes or hard links too (FAT).
// Throws FileError (「path」を作れません（reason）).
void CreatePrivateFile(const std::filesystem::path& path, std::string_view contents);

}  // namespace tegami
