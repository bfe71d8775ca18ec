#pragma once

// What the tests need of the system they run on, one source per system
// (SystemSupport_posix.cpp, SystemSupport_win32.cpp). Where a system has no
// such thing, the test skips with the reason given here.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tegami::testing {

// True on Windows, for the few checks whose expected value differs there.
bool IsWindows();
inline constexpr const char* kNoPermissionBits = "Windows has no permission bits";

// True when this system lets the tests make symbolic links (wine does not).
inline bool CanMakeSymbolicLinks() {
  std::error_code error;
  const std::filesystem::path probe =
      std::filesystem::temp_directory_path(error) / ("tegami-link-probe-" + std::to_string(std::rand()));
  std::filesystem::create_symlink("nowhere", probe, error);
  if (error) return false;
  std::filesystem::remove(probe, error);
  return true;
}
inline constexpr const char* kNoSymbolicLinks = "this system makes no symbolic links (wine)";

// True when permissions stop no write of this process (root on Linux:
// PermissionsAreEnforced() is false); a test that needs one refused then skips. Never on Windows, where the tests
// refuse writes by attributes and sharing instead.
bool IsPrivileged();

// Makes the removal of the file at `path` fail for the life of the object:
// its folder read-only on Linux (which root ignores: see IsPrivileged), the
// file's read-only attribute on Windows. The file itself stays readable.
class RefusedRemoval {
 public:
  explicit RefusedRemoval(const std::filesystem::path& path);
  ~RefusedRemoval();
  RefusedRemoval(const RefusedRemoval&) = delete;
  RefusedRemoval& operator=(const RefusedRemoval&) = delete;

 private:
  std::filesystem::path path_;
};

// Makes every save over the existing file `path` fail for the life of the
// object: a file size limit of 16 bytes on Linux (the new file cannot be
// written), the read-only attribute on Windows (the file refuses to be
// replaced). Either way the earlier file must stay whole.
class FailingSaves {
 public:
  explicit FailingSaves(const std::filesystem::path& path);
  ~FailingSaves();
  FailingSaves(const FailingSaves&) = delete;
  FailingSaves& operator=(const FailingSaves&) = delete;

 private:
  std::filesystem::path path_;
  std::uint64_t saved_limit_ = 0;
};

// Holds the file at `path` open for reading, sharing nothing, for the life of
// the object. On Windows that stops others from writing, renaming or deleting
// it; on Linux it stops nothing.
class HeldOpen {
 public:
  explicit HeldOpen(const std::filesystem::path& path);
  ~HeldOpen();
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;

 private:
  std::intptr_t handle_;
};

// The number of files (descriptors on Linux, handles of any kind on Windows)
// this process holds open.
int OpenFileCount();

// Makes a FIFO at `path`; false where the system has none in its file system.
bool MakeFifo(const std::filesystem::path& path);
inline constexpr const char* kNoFifos = "Windows has no FIFOs in the file system";

// Makes a file that the program cannot remove (or undoes it): immutable on
// Linux, which stops root too; the read-only attribute on Windows. False where
// the file system does not allow it.
bool ProtectFromRemoval(const std::filesystem::path& path, bool protect);

// The file's permission bits (0600...), or the user's access on Windows as far
// as std::filesystem tells it.
unsigned PermissionBits(const std::filesystem::path& path);
// True when only the file's owner may read it: mode 0600 on Linux; on Windows
// an access list whose entries are all for the current user (or the system).
bool OwnerOnly(const std::filesystem::path& path);

// Sets an environment variable unless it is set already.
void SetEnvironmentDefault(const char* name, const char* value);

// Runs a program of this build with `arguments` (each passed as one argument,
// quoted for the system's shell), its output thrown away, and returns its exit
// status (-1 when it did not end normally).
// `without_room` runs it under a file size limit of 0 (ignored on Windows,
// which has none). Its standard output goes to the file `output` when one is
// given.
int RunQuietly(const std::filesystem::path& program, const std::vector<std::filesystem::path>& arguments,
               bool without_room = false, const std::filesystem::path& output = {});

}  // namespace tegami::testing
