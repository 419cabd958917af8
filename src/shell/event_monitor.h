#pragma once
// EventMonitor calls its handler each time the application stops being the
// active one: the user clicked into, or switched to, another program. The
// application delegate uses one to close the status item's popover.
//
// It watches the application's own activation only, never other programs'
// input: no global input monitor is installed. Created stopped; start() and
// stop() may be called in any order and any number of times; destruction
// stops it, so a destroyed monitor never calls its handler again. Main
// thread only; needs a QGuiApplication.
#include <functional>

#include <QMetaObject>

namespace shell {

class EventMonitor {
 public:
  explicit EventMonitor(std::function<void()> handler);
  ~EventMonitor();
  EventMonitor(const EventMonitor&) = delete;
  EventMonitor& operator=(const EventMonitor&) = delete;

  // Nothing when already running.
  void start();
  void stop();
  bool isRunning() const { return static_cast<bool>(monitor_); }

 private:
  std::function<void()> handler_;
  QMetaObject::Connection monitor_;
};

}  // namespace shell
