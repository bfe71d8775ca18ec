#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace tegami {

// The parameter record of the open and save dialogs, with the fields and the
// values of the Windows OPENFILENAME record in its 76-byte form. The texts are
// UTF-16; a "buffer" is a text of NUL characters that a dialog fills.
struct FileDialogRecord {
  std::uint32_t lStructSize = 0;
  QWidget* hwndOwner = nullptr;  // the window the dialog is modal to
  std::uintptr_t hInstance = 0;
  std::u16string lpstrFilter;  // description NUL pattern NUL ... NUL NUL
  std::u16string lpstrCustomFilter;
  std::uint32_t nMaxCustFilter = 0;
  std::uint32_t nFilterIndex = 0;
  std::u16string lpstrFile;  // the file buffer: the chosen path, then NULs
  std::uint32_t nMaxFile = 0;
  std::u16string lpstrFileTitle;  // the chosen file's name, then NULs
  std::uint32_t nMaxFileTitle = 0;
  std::u16string lpstrInitialDir;  // empty for the platform's default
  std::u16string lpstrTitle;
  std::uint32_t Flags = 0;
  std::uint16_t nFileOffset = 0;     // where the name begins in lpstrFile
  std::uint16_t nFileExtension = 0;  // where the extension begins in lpstrFile
  std::u16string lpstrDefExt;
  std::intptr_t lCustData = 0;
  void* lpfnHook = nullptr;  // never used
  std::u16string lpTemplateName;  // never used
};

inline constexpr std::uint32_t kFileDialogRecordSize = 76;
inline constexpr std::uint32_t kFileBufferLength = 512;
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x0002;
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x0800;
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;

// Fills `record` from the start: the filter's "|" become NULs and two NULs
// are appended ("Dtrsファイル|*.dtrs" gives "Dtrsファイル\0*.dtrs\0\0"), the
// two buffers hold 512 NULs each, the flags are 0.
void InitFileDialog(FileDialogRecord& record, std::u16string_view filter, std::u16string_view initial_directory);

// Asks the user, through CurrentPrompts(), for an existing file to open
// (OFN_FILEMUSTEXIST) or for a file to save to, in a folder that exists and
// confirmed when it exists already (OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST),
// with the record's filter pairs up to the first empty one, its initial
// folder and `title`. Returns the chosen full path, which is then also in the
// file buffer (followed by NULs) and its name in lpstrFileTitle; returns empty
// text when the user cancelled, and the buffers are then as they were.
// A path too long for the buffer grows the buffer (nMaxFile follows), so a
// chosen file is never lost.
std::u16string ShowOpenDialog(QWidget* owner, FileDialogRecord& record, std::u16string_view title);
std::u16string ShowSaveDialog(QWidget* owner, FileDialogRecord& record, std::u16string_view title);

// `text` up to, not including, its first NUL; all of it when it holds none.
std::u16string TrimAtNull(std::u16string_view text);

}  // namespace tegami
