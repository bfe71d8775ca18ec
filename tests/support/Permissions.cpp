/*
 * Finds out once per process whether permissions bind it, by trying to create a file in a
 * temporary folder made unwritable, and keeps the answer in a static.
 */
#include "support/Permissions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/TempDirectory.h"

namespace tegami::testing {

bool PermissionsAreEnforced() {
  static const bool enforced = [] {
    const TempDirectory folder;
    if (::chmod(folder.path().c_str(), 0500) != 0) return false;
    const int fd = ::open((folder / "probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    // Read at once, because close, unlink and chmod below may change errno.
    const int error = errno;
    if (fd >= 0) {
      ::close(fd);
      ::unlink((folder / "probe").c_str());
    }
    ::chmod(folder.path().c_str(), 0700);
    return fd < 0 && error == EACCES;
  }();
  return enforced;
}

}  // namespace tegami::testing
