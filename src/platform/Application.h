#pragma once

class QApplication;

namespace tegami {

// Readies the application before the first window: the font substitutions of
// Fonts.h, Qt's own Japanese texts for its dialogs whatever the locale, and
// SIGXFSZ ignored so that a file size limit makes a write fail with EFBIG
// instead of ending the program. The program's icon is the caller's.
void PrepareApplication(QApplication& application);

}  // namespace tegami
