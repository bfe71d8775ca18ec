#pragma once

// Windows only: the system's error codes in the terms the rest of the program
// uses, so that a FileError and its message read alike on both systems; and
// the user the program runs as.

#include <filesystem>
#include <string>

namespace tegami {

// The errno value that stands for a Windows error code (GetLastError()):
// ERROR_FILE_NOT_FOUND is ENOENT, ERROR_ACCESS_DENIED EACCES, a sharing or
// lock violation (another program has the file open) EBUSY, ERROR_DISK_FULL
// ENOSPC, and so on; EIO for codes without one.
int ErrnoOfWindowsError(unsigned long error);

// ErrnoOfWindowsError(GetLastError()).
int LastErrorAsErrno();

// Why Windows cannot give `path`'s last part, a file's name, to a file: one
// of the reasons of SystemError.h for a character that no name may hold
// (: * ? " < > | or a control character; \ and / end a name) or for a name
// that Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
// LPT9, CONIN$, CONOUT$, in any case, with any extension). Empty for a name
// that a file may have. A ':' would otherwise write into a hidden stream of
// the file ("m.dtrs:x" is the stream "x" of "m.dtrs").
std::string WindowsNameFault(const std::filesystem::path& path);

// The security identifier of the user this process runs as, as text
// ("S-1-5-21-..."); empty when the system does not tell.
std::wstring CurrentUserSid();

}  // namespace tegami
