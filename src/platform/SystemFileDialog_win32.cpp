#include "platform/SystemFileDialog.h"

#include <windows.h>
// windows.h first: commdlg.h needs its types.
#include <commdlg.h>

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/ProgramEnd.h"

namespace tegami {
namespace {

// Room for the longest path that Windows allows, not only MAX_PATH.
constexpr DWORD kPathCapacity = 32768;

std::wstring Wide(const QString& text) { return text.toStdWString(); }

// "Dtrsファイル" NUL "*.dtrs" NUL ... NUL, as the dialog reads its filter.
std::wstring Filter(const FileDialogRequest& request) {
  std::wstring filter;
  for (const auto& [description, pattern] : request.filters) {
    filter += Wide(description) + L'\0' + Wide(pattern) + L'\0';
  }
  return filter + L'\0';
}

// The window handle of the owner's window; none where the windows are not
// Windows' own (the offscreen platform of the tests).
HWND OwnerWindow(QWidget* owner) {
  if (owner == nullptr || QGuiApplication::platformName() != QLatin1String("windows")) return nullptr;
  QWindow* window = owner->window()->windowHandle();
  return window != nullptr ? reinterpret_cast<HWND>(window->winId()) : nullptr;
}

BOOL CALLBACK CancelDialog(HWND window, LPARAM) {
  wchar_t type[16] = {};
  if (::GetClassNameW(window, type, 16) && std::wstring_view(type) == L"#32770" && ::IsWindowVisible(window)) {
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  }
  return TRUE;
}

}  // namespace

std::optional<QString> ChooseWithSystemFileDialog(const FileDialogRequest& request) {
  if (IsProgramEnding()) return QString();
  const std::wstring filter = Filter(request);
  const std::wstring title = Wide(request.title);
  const std::wstring folder = Wide(request.initial_directory);
  std::vector<wchar_t> file(kPathCapacity, L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = OwnerWindow(request.owner);
  dialog.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 0;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathCapacity;
  // No folder given: the system's choice, the folder that this program used
  // last.
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  // Present but empty: a name typed without an extension gets the chosen
  // filter's.
  dialog.lpstrDefExt = L"";
  // OFN_NOCHANGEDIR: the working folder, against which the command line's
  // relative paths were read, stays as it was.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | (request.file_must_exist ? OFN_FILEMUSTEXIST : 0) |
                 (request.path_must_exist ? OFN_PATHMUSTEXIST : 0) |
                 (request.overwrite_prompt ? OFN_OVERWRITEPROMPT : 0);

  // The dialog runs its own loop, which also runs Qt's timers: one closes the
  // dialog when the program begins to end (from the main window, which stays
  // usable), as Qt's own dialogs close then.
  QTimer ending;
  QObject::connect(&ending, &QTimer::timeout, [] {
    if (IsProgramEnding()) ::EnumThreadWindows(::GetCurrentThreadId(), CancelDialog, 0);
  });
  ending.start(100);
  const BOOL chosen =
      request.kind == FileDialogRequest::Open ? ::GetOpenFileNameW(&dialog) : ::GetSaveFileNameW(&dialog);
  ending.stop();
  if (!chosen || IsProgramEnding()) return QString();
  return QString::fromWCharArray(file.data());
}

}  // namespace tegami
