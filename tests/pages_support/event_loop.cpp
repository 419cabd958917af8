#include "pages_support/event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

namespace pagetest {

bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents() leaves objects whose deletion was posted from outside
    // any event loop (as the test's own steps do) alive; the application's
    // loop would have deleted them by now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::usleep(500);  // what is awaited may happen on another thread
  }
  return true;
}

void runEventsFor(std::chrono::milliseconds time) {
  runEventsUntil([] { return false; }, time);
}

}  // namespace pagetest
