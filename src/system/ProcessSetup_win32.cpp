/*
 * Sets the process-wide error mode, replacing earlier flags instead of adding to them.
 */
#include "system/ProcessSetup.h"

#include <windows.h>

namespace tegami {

void PrepareProcess() { ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

}  // namespace tegami
