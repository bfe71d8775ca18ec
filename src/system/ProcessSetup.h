#pragma once

namespace tegami {

// Readies the process for file work before anything is read or written. On
// Linux SIGXFSZ is ignored, so that a file size limit makes a write fail with
// EFBIG instead of ending the program; on Windows the system's own error boxes
// for a drive without a medium are turned off, so that the program's message
// says what failed.
void PrepareProcess();

}  // namespace tegami
