#pragma once

// Windows only: the system's error codes in the terms the rest of the program
// uses, so that a FileError and its message read alike on both systems; and
// the user the program runs as.

#include <string>

namespace tegami {

// The errno value that stands for a Windows error code (GetLastError()):
// ERROR_FILE_NOT_FOUND is ENOENT, ERROR_ACCESS_DENIED and a sharing violation
// EACCES, ERROR_DISK_FULL ENOSPC, and so on; EIO for codes without one.
int ErrnoOfWindowsError(unsigned long error);

// ErrnoOfWindowsError(GetLastError()).
int LastErrorAsErrno();

// The security identifier of the user this process runs as, as text
// ("S-1-5-21-..."); empty when the system does not tell.
std::wstring CurrentUserSid();

}  // namespace tegami
