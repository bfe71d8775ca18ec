// Linked into a program to time its start: at the first paint of any of its
// windows it writes "painted" to its standard output and ends at once, so
// that the program that started it can read the time from its start to that
// line and, from its exit status, its peak memory until then.
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

namespace {

class FirstPaintWatch : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // After the paint and its flush to the screen, which the current event
      // still does.
      QTimer::singleShot(0, [] {
        static const char kLine[] = "painted\n";
        (void)!::write(STDOUT_FILENO, kLine, sizeof kLine - 1);
        ::_exit(0);
      });
    }
    return false;
  }

 private:
  bool seen_ = false;
};

void WatchForTheFirstPaint() { QCoreApplication::instance()->installEventFilter(new FirstPaintWatch); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForTheFirstPaint)
