#pragma once

class QApplication;

namespace tegami {

// Readies the application before the first window: the font substitutions of
// Fonts.h, Qt's own Japanese texts for its dialogs whatever the locale, and
// PrepareProcess (ProcessSetup.h). The program's icon is the caller's.
void PrepareApplication(QApplication& application);

}  // namespace tegami
