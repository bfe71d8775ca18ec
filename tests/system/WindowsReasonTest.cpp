// Windows' own reasons for refusing a file, each told in the words that every
// message uses for it.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "system/FileErase.h"
#include "system/FileError.h"
#include "system/FileReplace.h"
#include "system/ReadOnlyFile.h"
#include "system/SystemError.h"
#include "system/WindowsError.h"
#include "support/SystemSupport.h"
#include "support/TempDirectory.h"

namespace tegami {
namespace {

using testing::ListFolder;
using testing::ReadFileBytes;
using testing::TempDirectory;
using testing::WriteFileBytes;

// The table pairs near misses with real faults. A device name counts in any case and with whatever
// follows its first dot, so "Nul.txt.dtrs" is refused while "x.CON" passes. A space before the dot
// does not help "COM1 .dtrs", and a superscript digit counts as a digit, but "COM10" has one digit
// too many.
TEST(WindowsReasonTest, NamesThatNoFileMayHaveAreTold) {
  struct Case {
    const wchar_t* name;
    const char* reason;  // nullptr: a name a file may have
  } cases[] = {
      {L"what?.dtrs", kForbiddenCharacterReason},  {L"a*b", kForbiddenCharacterReason},
      {L"ab:c.dtrs", kForbiddenCharacterReason},   {L"\"q\".dtrs", kForbiddenCharacterReason},
      {L"<x>", kForbiddenCharacterReason},         {L"x|y", kForbiddenCharacterReason},
      {L"tab\there", kForbiddenCharacterReason},   {L"CON.dtrs", kDeviceNameReason},
      {L"con", kDeviceNameReason},                 {L"Nul.txt.dtrs", kDeviceNameReason},
      {L"COM1 .dtrs", kDeviceNameReason},          {L"lpt9", kDeviceNameReason},
      {L"COM\u00B9.dtrs", kDeviceNameReason},      {L"CONOUT$", kDeviceNameReason},
      {L"AUX", kDeviceNameReason},                 {L"PRN.dtrs", kDeviceNameReason},
      {L"CONSOLE.dtrs", nullptr},                  {L"COM10.dtrs", nullptr},
      {L"LPT.dtrs", nullptr},                      {L"手紙.dtrs", nullptr},
      {L"x.CON", nullptr},                         {L"_nul", nullptr},
  };
  for (const auto& c : cases) {
    // The drive's own colon is part of each path here, the accepted ones included, so only a colon
    // in the name may count as a fault.
    const std::filesystem::path path = std::filesystem::path(L"C:\\folder") / c.name;
    // An accepted name gives an empty reason, which is what nullptr in the table turns into.
    EXPECT_EQ(WindowsNameFault(path), c.reason != nullptr ? c.reason : "") << path;
  }
}

TEST(WindowsReasonTest, SavingOpeningAndCreatingUnderSuchANameSayWhy) {
  TempDirectory folder;
  struct Case {
    const wchar_t* name;
    const char* reason;
  } cases[] = {{L"what?.dtrs", kForbiddenCharacterReason},
               {L"m.dtrs:hidden", kForbiddenCharacterReason},
               {L"CON.dtrs", kDeviceNameReason},
               {L"nul", kDeviceNameReason}};
  for (const auto& c : cases) {
    const std::filesystem::path path = folder.path() / c.name;
    // Each name goes through saving, opening and creating, and the message must hold both the
    // words of that action and the reason for the name. The lambdas hold path by reference, which
    // is sound because they run within the same pass of the outer loop.
    for (const auto& [action, attempt] :
         {std::pair<const char*, std::function<void()>>{"保存できません", [&] { ReplaceFileAtomically(path, "x"); }},
          {"開けません", [&] { ReadOnlyFile{path}; }},
          {"作れません", [&] { CreatePrivateFile(path, "x"); }}}) {
      try {
        attempt();
        ADD_FAILURE() << path << ": " << action << " did not fail";
      } catch (const FileError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(action), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      }
    }
  }
  // Nothing was written, no hidden stream of "m.dtrs" either.
  EXPECT_EQ(ListFolder(folder.path()), "");
}

// Windows answers the deletion of a read-only file with the same access-denied error as missing
// rights, so the error number alone could not give this reason.
TEST(WindowsReasonTest, AReadOnlyFileIsToldAsSuchWhenSavedOverAndWhenErased) {
  TempDirectory folder;
  const std::filesystem::path path = folder / "m.dtrs";
  WriteFileBytes(path, "message");
  // The identity is taken while the file is still unprotected, and the erase below is asked for
  // exactly this file.
  const FileIdentity identity = ReadOnlyFile(path).identity();
  ASSERT_TRUE(testing::ProtectFromRemoval(path, true));
  for (const auto& [action, attempt] :
       {std::pair<const char*, std::function<void()>>{"保存できません", [&] { ReplaceFileAtomically(path, "x"); }},
        {"消去できません", [&] { EraseFileByIdentity(path, identity); }}}) {
    try {
      attempt();
      ADD_FAILURE() << action << " did not fail";
    } catch (const FileError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(action), std::string::npos) << message;
      EXPECT_NE(message.find(kReadOnlyFileReason), std::string::npos) << message;
    }
  }
  // Protection is lifted so that the temporary folder can be removed. Failed expectations in the
  // loop do not leave the test, so they do not skip this line.
  testing::ProtectFromRemoval(path, false);
  EXPECT_EQ(ReadFileBytes(path), "message");
}

TEST(WindowsReasonTest, AFileThatAnotherProgramHoldsOpenIsInUse) {
  TempDirectory folder;
  const std::filesystem::path path = folder / "m.dtrs";
  WriteFileBytes(path, "message");
  // Held through the whole save. Being declared after folder, it is destroyed first, which frees
  // the file before the folder is removed.
  const testing::HeldOpen held(path);
  try {
    ReplaceFileAtomically(path, "x");
    ADD_FAILURE() << "the save did not fail";
  } catch (const FileError& error) {
    EXPECT_EQ(error.error_number(), EBUSY) << error.what();
    EXPECT_NE(std::string(error.what()).find("別のプログラムが使用中です"), std::string::npos) << error.what();
  }
}

TEST(WindowsReasonTest, APathLongerThan260CharactersIsSavedReadAndErased) {
  TempDirectory folder;
  // Each pass adds 60 characters and a separator, keeping every component well under the 255 that
  // a name may have. A folder path of 40 characters grows to 101, 162, 223, 284 and then 345,
  // where the loop stops.
  std::filesystem::path path = folder.path();
  while (path.native().size() < 300) path /= std::wstring(60, L'長');
  std::filesystem::create_directories(path);
  path /= L"手紙.dtrs";
  ReplaceFileAtomically(path, "message");
  FileIdentity identity;
  {
    ReadOnlyFile file(path);
    char bytes[16] = {};
    // Read fills the buffer before the string is built from it, and the count it returns sets the
    // string's length, so no terminator is needed.
    EXPECT_EQ(std::string(bytes, file.Read(bytes, sizeof bytes)), "message");
    identity = file.identity();
  }
  // The block above has ended the reader's life, so the erase does not run against this test's own
  // open file. Only the identity outlives it.
  EraseFileByIdentity(path, identity);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WindowsReasonTest, EveryWindowsErrorThatReachesAMessageHasAJapaneseReason) {
  struct Case {
    unsigned long windows_error;
    const char* reason;
  } cases[] = {
      {ERROR_ACCESS_DENIED, "アクセスが拒否されました"},
      {ERROR_SHARING_VIOLATION, "別のプログラムが使用中です"},
      {ERROR_LOCK_VIOLATION, "別のプログラムが使用中です"},
      {ERROR_FILENAME_EXCED_RANGE, "パスが長すぎます"},
      {ERROR_DISK_FULL, "ディスクの空き容量が足りません"},
      {ERROR_HANDLE_DISK_FULL, "ディスクの空き容量が足りません"},
      {ERROR_WRITE_PROTECT, "読み取り専用の場所です"},
      {ERROR_FILE_NOT_FOUND, "ファイルまたはフォルダーが見つかりません"},
      {ERROR_INVALID_NAME, "名前またはパスに使えないものが含まれています"},
      {ERROR_BAD_PATHNAME, "名前またはパスに使えないものが含まれています"},
      {ERROR_USER_MAPPED_FILE, "別のプログラムが使用中です"},
  };
  // Each code passes through an errno value before it becomes text, so codes that share an errno
  // share their words: sharing, lock and mapped-file errors all say that another program uses the
  // file.
  for (const auto& c : cases) {
    EXPECT_EQ(DescribeSystemError(ErrnoOfWindowsError(c.windows_error)), c.reason) << c.windows_error;
  }
}

}  // namespace
}  // namespace tegami
