#pragma once

// Writing key files and putting a key in use, for tegami-keygen and the key
// window: every key file is a private file (readable by its owner alone),
// appears whole or not at all, and replaces nothing. A key that leaves the
// key file's place is kept as a backup beside it, because the letters
// written with it need it.

#include <chrono>
#include <filesystem>

#include "codec/CipherDecode.h"

namespace tegami {

// Whether anything stands at `path`: a file, a folder, a link (even one whose
// target is gone). A name that cannot be looked up counts as free; the write
// or rename that follows then says why it fails.
bool SomethingAt(const std::filesystem::path& path);

// Writes `key` as a new key file at `path` (FormatKeyFile), after checking
// that the text reads back as this very key. An existing file, link or
// folder at `path` is an error: nothing is overwritten.
// Throws FileError (「path」を作れません（reason）) or std::logic_error.
void WriteNewKeyFile(const std::filesystem::path& path, const MessageRecord& key);

// The name a key file at `key_file` is kept under when it leaves its place:
// beside it, 「鍵.bak-YYYYMMDD-HHMMSS」 of the local time `now`, followed by
// -2, -3 … when that name is taken (by a file, a link or a folder).
std::filesystem::path FreeBackupPath(const std::filesystem::path& key_file,
                                     std::chrono::system_clock::time_point now);

// Puts `key` in use at `key_file`. Whatever is there (a key file, sound or
// broken, or a link) is first renamed to FreeBackupPath; then the key is
// written as a new private file (WriteNewKeyFile). When that write fails, the
// backup is renamed back, so that the earlier key stays in use.
// Returns the backup's path, empty when nothing was at `key_file`.
// Throws FileError (and std::logic_error as WriteNewKeyFile).
std::filesystem::path PutKeyInUse(const std::filesystem::path& key_file, const MessageRecord& key,
                                  std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Stops using the key file at `key_file`: renames it to FreeBackupPath and
// returns that path. Nothing is deleted. Throws FileError, FileMissing when
// nothing is at `key_file`.
std::filesystem::path StopUsingKeyFile(const std::filesystem::path& key_file,
                                       std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace tegami
