#pragma once

#include <filesystem>

#include "system/FileIdentity.h"

namespace tegami {

// What an erase left of the file: nothing, or the file itself under another
// name that it had besides the one erased (a hard link), where the message can
// still be read.
enum class ErasedFile {
  kGone,
  kStillUnderAnotherName,
};

// Erases the file that was read as `path` and had the identity `read` then
// (ReadOnlyFile::identity), and nothing else, whatever happens to the names
// meanwhile:
// - `path` names the very file read: that name is removed. A folder is never
//   removed.
// - `path` is a symbolic link (or a chain of them) to the file read: the file
//   is removed, and then the link `path` itself; links between the two stay.
// - `path` no longer names the file read (it was moved, swapped for another
//   file or a folder, or it is gone): nothing is removed.
// Only the name erased goes: a file with other names (hard links) stays under
// them, and the result says so.
// The name is taken away from the file in one step before anything is checked
// (on POSIX systems a rename to a private name in the same folder, on Windows
// a deletion by the open handle), so that a file swapped in at any moment is
// never the one removed; what was taken by mistake is put back under its name.
// Throws FileError in the third case (「path」を消去しませんでした（reason）) and
// when a removal fails (「path」を消去できません（reason）). A link that cannot
// be removed after its target was is reported too, saying that the file it
// led to is gone.
[[nodiscard]] ErasedFile EraseFileByIdentity(const std::filesystem::path& path, const FileIdentity& read);

}  // namespace tegami
