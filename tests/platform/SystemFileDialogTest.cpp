// Windows' own open and save dialogs, driven as a person would through their
// controls: the request's title, filter and rules reach them, the chosen path
// comes back whole, a cancel or the program's end gives empty text. Needs an
// X server under wine (tests/platform/CMakeLists.txt runs it in one).
#include <windows.h>

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <string>

#include "DtrsRequest.h"
#include "platform/ProgramEnd.h"
#include "platform/SystemFileDialog.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::DtrsRequest;
using testing::TempDirectory;
using testing::WriteFileBytes;

// The file name box of the dialogs (a combo box, or an edit box in the save
// dialog of some versions).
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;

HWND FindDialog() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM result) -> BOOL {
        wchar_t type[16] = {};
        if (::GetClassNameW(window, type, 16) && std::wstring_view(type) == L"#32770" && ::IsWindowVisible(window)) {
          *reinterpret_cast<HWND*>(result) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Runs `act` on the dialog once it shows, from inside its own loop.
void WhenDialogShows(std::function<void(HWND)> act) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (const HWND dialog = FindDialog()) {
      timer->stop();
      timer->deleteLater();
      act(dialog);
    }
  });
  timer->start(20);
}

std::wstring Title(HWND dialog) {
  wchar_t title[256] = {};
  ::GetWindowTextW(dialog, title, 256);
  return title;
}

void ChooseName(HWND dialog, const std::wstring& name) {
  if (!::SetDlgItemTextW(dialog, kFileNameCombo, name.c_str())) ::SetDlgItemTextW(dialog, kFileNameEdit, name.c_str());
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

TEST(SystemFileDialogTest, TheOpenDialogHasTheTitleAndGivesTheChosenPathWhole) {
  TempDirectory folder;
  const std::filesystem::path letter = folder.path() / L"手紙.dtrs";
  WriteFileBytes(letter, "x");
  std::wstring title;
  WhenDialogShows([&](HWND dialog) {
    title = Title(dialog);
    ChooseName(dialog, letter.wstring());
  });
  const std::optional<QString> chosen =
      ChooseWithSystemFileDialog(DtrsRequest(FileDialogRequest::Open, QString::fromStdWString(folder.path().wstring())));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->toStdWString(), letter.wstring());
  EXPECT_EQ(title, L"ファイルを開く");
}

TEST(SystemFileDialogTest, TheSaveDialogAddsTheFiltersExtensionAndACancelGivesNothing) {
  TempDirectory folder;
  WhenDialogShows([&](HWND dialog) { ChooseName(dialog, (folder.path() / L"返事").wstring()); });
  const std::optional<QString> chosen =
      ChooseWithSystemFileDialog(DtrsRequest(FileDialogRequest::Save, QString::fromStdWString(folder.path().wstring())));
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->toStdWString(), (folder.path() / L"返事.dtrs").wstring());

  WhenDialogShows([](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(ChooseWithSystemFileDialog(DtrsRequest(FileDialogRequest::Save, {})), QString());
}

TEST(SystemFileDialogTest, EndingTheProgramClosesTheDialog) {
  WhenDialogShows([](HWND) { EndProgram(); });
  EXPECT_EQ(ChooseWithSystemFileDialog(DtrsRequest(FileDialogRequest::Open, {})), QString());
  ResetProgramEndingForTesting();
}

}  // namespace
}  // namespace tegami
