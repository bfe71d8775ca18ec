/*
 * Brings about real failures on Linux through resource limits, folder modes and inode flags, and
 * answers questions about files and the process from the kernel. The guard objects change the
 * state in their constructors and put it back in their destructors. The file size limit and the
 * SIGXFSZ handler belong to the whole process and the saved handler is a single global, so only
 * one FailingSaves may live at a time.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "support/Permissions.h"
#include "support/SystemSupport.h"

namespace tegami::testing {
namespace {

void (*previous_handler)(int) = nullptr;

}  // namespace

bool IsWindows() { return false; }

FailingSaves::FailingSaves(const std::filesystem::path& path) : path_(path) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  saved_limit_ = limit.rlim_cur;
  // A write past the limit raises SIGXFSZ, which by default ends the process; with the signal
  // ignored, the write fails with EFBIG and the code under test sees an error.
  previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit drops. The hard limit stays as it was, so an ordinary user may raise the
  // soft one again in the destructor.
  limit.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FailingSaves::~FailingSaves() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = saved_limit_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previous_handler);
}

HeldOpen::HeldOpen(const std::filesystem::path& path) : handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
HeldOpen::~HeldOpen() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool IsPrivileged() { return !PermissionsAreEnforced(); }

// path_ holds the folder here, not the file: removing a name takes write permission on its folder,
// whatever the file's own mode.
RefusedRemoval::RefusedRemoval(const std::filesystem::path& path) : path_(path.parent_path()) {
  ::chmod(path_.c_str(), 0555);
}
RefusedRemoval::~RefusedRemoval() { ::chmod(path_.c_str(), 0755); }

int OpenFileCount() {
  int count = 0;
  // The iterator's own descriptor is counted as well, so compare two counts rather than reading
  // one alone.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

bool MakeFifo(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool ProtectFromRemoval(const std::filesystem::path& path, bool protect) {
  const int descriptor = ::open(path.c_str(), O_RDONLY);
  if (descriptor < 0) return false;
  int flags = 0;
  // Read first, so that only the immutable bit changes. Setting it takes a capability that
  // ordinary users lack; the result is then false.
  bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = protect ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(descriptor);
  return done;
}

unsigned PermissionBits(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  // Drops the file type bits: 0100600 becomes 0600. A failed stat gives 0 above, so OwnerOnly is
  // false for a missing file.
  return info.st_mode & 07777;
}

bool OwnerOnly(const std::filesystem::path& path) { return PermissionBits(path) == 0600; }

void SetEnvironmentDefault(const char* name, const char* value) { ::setenv(name, value, 0); }

int RunQuietly(const std::filesystem::path& program, const std::vector<std::filesystem::path>& arguments,
               bool without_room, const std::filesystem::path& output) {
  auto quoted = [](const std::filesystem::path& text) { return "'" + text.string() + "'"; };
  // The limit is set in the shell that std::system starts, so this process keeps its own.
  std::string command = (without_room ? "ulimit -f 0; " : "") + quoted(program);
  for (const auto& argument : arguments) command += " " + quoted(argument);
  const std::string to = output.empty() ? std::string("/dev/null") : quoted(output);
  const int status = std::system((command + " >" + to + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tegami::testing
