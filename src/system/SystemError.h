#pragma once

#include <string>

namespace tegami {

// A short Japanese description of a system error number (errno), for the
// messages that name a file and say why it could not be used.
std::string DescribeSystemError(int error_number);

// The reasons that no errno names, worded once for every message that gives
// them (Windows).
// A file whose read-only attribute refuses a change.
inline constexpr const char* kReadOnlyFileReason = "読み取り専用のファイルです";
// A name with a character that no Windows name may hold.
inline constexpr const char* kForbiddenCharacterReason =
    "名前に使えない文字（\\ / : * ? \" < > |）が含まれています";
// A name that Windows keeps for a device, with or without an extension.
inline constexpr const char* kDeviceNameReason =
    "CON、PRN、AUX、NUL、COM1～COM9、LPT1～LPT9 は Windows が装置に使う名前なので、ファイル名にできません";

}  // namespace tegami
