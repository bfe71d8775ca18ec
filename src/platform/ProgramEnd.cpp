#include "platform/ProgramEnd.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace tegami {
namespace {

bool program_ending = false;

}  // namespace

void EndProgram() {
  if (program_ending) return;
  program_ending = true;
  // hide() sends no close event; a modal dialog's exec() returns on it.
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows) window->hide();
  // exit() tells every event loop of the thread to return, nested ones too,
  // and keeps new ones from starting until the main loop has returned.
  QCoreApplication::exit(0);
}

bool IsProgramEnding() { return program_ending; }

void ResetProgramEndingForTesting() {
  // After exit() every new event loop returns at once until exec() has run
  // and returned; one short exec() clears that. The events still pending run
  // in it while the program is still ending, as they would in the program, so
  // none of them can end it anew once the state has been cleared.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  program_ending = false;
}

}  // namespace tegami
