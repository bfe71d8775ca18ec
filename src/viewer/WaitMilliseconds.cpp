#include "viewer/WaitMilliseconds.h"

#include <QEventLoop>
#include <QTimer>

#include "platform/Clock.h"
#include "platform/ProgramEnd.h"

namespace tegami {

void WaitMilliseconds(const std::int32_t& ms) {
  const std::int32_t delay = ms;
  if (IsProgramEnding()) return;
  const std::uint32_t start = TimeGetTime();
  QEventLoop loop;
  loop.processEvents(QEventLoop::AllEvents);
  if (delay <= 0) return;
  // A coarse timer may fire 5% early or late; the clock, not the timer,
  // decides when the wait is over, and the timer only wakes the loop.
  QTimer deadline;
  deadline.setTimerType(Qt::PreciseTimer);
  deadline.setSingleShot(true);
  for (;;) {
    if (IsProgramEnding()) return;
    const std::uint32_t elapsed = TimeGetTime() - start;
    if (elapsed >= static_cast<std::uint32_t>(delay)) return;
    deadline.start(static_cast<int>(static_cast<std::uint32_t>(delay) - elapsed));
    loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace tegami
