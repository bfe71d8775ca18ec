#include "system/ConsoleOutput.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "system/NativePath.h"

namespace tegami {
namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

void WriteWide(HANDLE console, const std::wstring& text) {
  for (std::size_t done = 0; done < text.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

void WriteBytes(HANDLE file, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return;
    done += written;
  }
}

// The console of the program that started this one, opened for writing; or
// INVALID_HANDLE_VALUE. A windowed program has no console of its own.
HANDLE ParentConsole() {
  static const HANDLE console = [] {
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) {
      return INVALID_HANDLE_VALUE;  // ERROR_ACCESS_DENIED: attached already
    }
    return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  }();
  return console;
}

}  // namespace

void WriteConsoleText(std::u16string_view text, OutputStream stream, std::u16string_view title) {
  std::fflush(stream == OutputStream::kOutput ? stdout : stderr);
  const HANDLE handle = ::GetStdHandle(stream == OutputStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  const bool has_handle = handle != nullptr && handle != INVALID_HANDLE_VALUE;
  if (has_handle && IsConsole(handle)) {
    WriteWide(handle, std::wstring(text.begin(), text.end()));
    return;
  }
  // A file or a pipe that the starting program redirected the stream to. A
  // console handle that this program is not attached to (of the type
  // "character") is no such stream.
  if (has_handle && (::GetFileType(handle) == FILE_TYPE_DISK || ::GetFileType(handle) == FILE_TYPE_PIPE)) {
    WriteBytes(handle, ToUtf8(text));
    return;
  }
  if (const HANDLE console = ParentConsole(); console != INVALID_HANDLE_VALUE) {
    // The command prompt printed its next prompt when the windowed program
    // started: the text begins on a line of its own.
    static bool first = true;
    WriteWide(console, (first ? L"\r\n" : L"") + std::wstring(text.begin(), text.end()));
    first = false;
    return;
  }
  const std::wstring wide_text(text.begin(), text.end());
  const std::wstring wide_title(title.begin(), title.end());
  ::MessageBoxW(nullptr, wide_text.c_str(), wide_title.c_str(),
                MB_OK | MB_SETFOREGROUND | (stream == OutputStream::kError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace tegami
