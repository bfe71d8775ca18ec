#pragma once

#include <filesystem>

#include "system/FileIdentity.h"

namespace tegami {

// Erases the file that was read as `path` and had the identity `read` then
// (ReadOnlyFile::identity), and nothing else:
// - `path` names the very file read: that name is removed. A folder is never
//   removed.
// - `path` is a symbolic link (or a chain of them) to the file read: the file
//   is removed, and then the link `path` itself; links between the two stay.
// - `path` no longer names the file read (it was moved, swapped for another
//   file or a folder, or it is gone): nothing is removed.
// Throws FileError in the last case (「path」を消去しませんでした（reason）) and
// when a removal fails (「path」を消去できません（reason）). A link that cannot
// be removed after its target was is reported too, saying that the file it
// led to is gone.
void EraseFileByIdentity(const std::filesystem::path& path, const FileIdentity& read);

}  // namespace tegami
