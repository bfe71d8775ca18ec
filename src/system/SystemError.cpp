#include "system/SystemError.h"

#include <cerrno>
#include <cstring>

namespace tegami {
namespace {

#ifdef EDQUOT
constexpr int kQuotaExceeded = EDQUOT;
#else
constexpr int kQuotaExceeded = -1;  // Windows' C library has no quotas
#endif

}  // namespace

std::string DescribeSystemError(int error_number) {
  switch (error_number) {
    case ENOENT: return "ファイルまたはフォルダーが見つかりません";
    case ENOTDIR: return "パスの途中にフォルダーではないものがあります";
    case EISDIR: return "フォルダーです";
    case EBUSY:
    case ETXTBSY: return "別のプログラムが使用中です";
    case EACCES:
    case EPERM: return "アクセスが拒否されました";
    case EROFS: return "読み取り専用の場所です";
    case ENOSPC: return "ディスクの空き容量が足りません";
    case kQuotaExceeded: return "ディスクの使用量の上限に達しました";
    case EFBIG: return "ファイルが大きすぎます";
    case ENAMETOOLONG: return "パスが長すぎます";
    case EEXIST: return "同じ名前のファイルがすでにあります";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case EIO: return "入出力エラーが発生しました";
    case EXDEV: return "別のドライブへは移動できません";
    // A name or path that the file system refuses as such (Windows'
    // ERROR_INVALID_NAME, a FAT drive's refusal of "?" on Linux).
    case EINVAL: return "名前またはパスに使えないものが含まれています";
    default: break;
  }
  return std::string("システムエラー ") + std::to_string(error_number) + " (" +
         std::strerror(error_number) + ")";
}

}  // namespace tegami
