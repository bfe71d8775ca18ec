/*
 * Writes key files and moves them out of the way by renaming, so that an earlier key is kept.
 * PutKeyInUse must move the old file before it writes, since the creation refuses a name that is
 * taken, and it undoes the move when the write throws. StopUsingKeyFile does the move alone.
 */
#include "keygen/KeyInstall.h"

#include <cerrno>
#include <ctime>
#include <stdexcept>
#include <string>
#include <system_error>

#include "codec/KeyFile.h"
#include "system/FileError.h"
#include "system/FileReplace.h"
#include "system/NativePath.h"

namespace tegami {
namespace {

// YYYYMMDD-HHMMSS in local time.
std::u16string LocalTimeStamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The program has one thread, so localtime's shared result is no race.
  const std::tm* local = std::localtime(&seconds);
  // The zeros remain when localtime gives null, so a backup name can still be formed.
  char text[32] = "00000000-000000";
  if (local != nullptr) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", local);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Renames `from` to `to`, which the caller found free.
void MoveTo(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error) throw MakeFileError(from, "「" + ToUtf8(PathText(to.filename())) + "」に移せません", error.value());
}

}  // namespace

bool SomethingAt(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status looks at the link itself, not its target. A failed lookup gives a status for
  // which exists() is false.
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

void WriteNewKeyFile(const std::filesystem::path& path, const MessageRecord& key) {
  const std::string text = FormatKeyFile(key);
  // The comparison comes before the file is created, so a mismatch leaves nothing on disk.
  MessageRecord check;
  ParseKeyFile(text, path, check);
  if (!SameKey(check, key)) throw std::logic_error("鍵ファイルの書式が鍵を表せません");
  CreatePrivateFile(path, text);
}

std::filesystem::path FreeBackupPath(const std::filesystem::path& key_file,
                                     std::chrono::system_clock::time_point now) {
  const std::u16string base = PathText(key_file.filename()) + u".bak-" + LocalTimeStamp(now);
  std::filesystem::path candidate = key_file.parent_path() / NativePath(base);
  // Two moves within one second share a stamp: the second finds the plain name taken and gets
  // "-2".
  for (int number = 2; SomethingAt(candidate); ++number) {
    std::u16string name = base + u"-";
    for (const char digit : std::to_string(number)) name.push_back(static_cast<char16_t>(digit));
    candidate = key_file.parent_path() / NativePath(name);
  }
  return candidate;
}

std::filesystem::path PutKeyInUse(const std::filesystem::path& key_file, const MessageRecord& key,
                                  std::chrono::system_clock::time_point now) {
  std::filesystem::path backup;
  if (SomethingAt(key_file)) {
    // A failed move throws from outside the try block, with the earlier key still in its place and
    // nothing to restore.
    backup = FreeBackupPath(key_file, now);
    MoveTo(key_file, backup);
  }
  try {
    WriteNewKeyFile(key_file, key);
  } catch (...) {
    // The earlier key goes back in use; a name taken meanwhile is not
    // replaced, and the earlier key then stays under the backup's name.
    if (!backup.empty() && !SomethingAt(key_file)) {
      // An error of this rename is dropped, so that the caller gets the reason the write failed.
      std::error_code ignored;
      std::filesystem::rename(backup, key_file, ignored);
    }
    throw;
  }
  return backup;
}

std::filesystem::path StopUsingKeyFile(const std::filesystem::path& key_file,
                                       std::chrono::system_clock::time_point now) {
  if (!SomethingAt(key_file)) {
    throw FileMissing("「" + ToUtf8(PathText(key_file)) + "」がありません", key_file, ENOENT);
  }
  const std::filesystem::path backup = FreeBackupPath(key_file, now);
  MoveTo(key_file, backup);
  return backup;
}

}  // namespace tegami
