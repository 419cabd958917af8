#include "pages_support/event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace pagetest {

bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::usleep(500);  // what is awaited may happen on another thread
  }
  return true;
}

void runEventsFor(std::chrono::milliseconds time) {
  runEventsUntil([] { return false; }, time);
}

}  // namespace pagetest
