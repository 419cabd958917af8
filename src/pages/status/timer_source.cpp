#include "pages/status/timer_source.h"

#include <QTimer>

namespace pages::status {
namespace {

class QtRepeatingTimer : public RepeatingTimer {
 public:
  QtRepeatingTimer(std::chrono::milliseconds interval, std::function<void()> fire) {
    timer_.setInterval(interval);
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
    timer_.start();
  }

 private:
  QTimer timer_;
};

class QtTimerSource : public TimerSource {
 public:
  std::unique_ptr<RepeatingTimer> start(std::chrono::milliseconds interval, std::function<void()> fire) override {
    return std::make_unique<QtRepeatingTimer>(interval, std::move(fire));
  }
};

}  // namespace

TimerSource& qtTimers() {
  static QtTimerSource source;
  return source;
}

}  // namespace pages::status
