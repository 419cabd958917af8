#pragma once
// Reads the battery off the main thread. A battery attribute in sysfs can
// make its reader wait on the firmware, so every reading (open, the
// figures, close) runs on one serial queue and its snapshot is posted back
// to the main queue, where the owner's handler gets it. At most one reading
// is in flight: a request while one runs is dropped. When the sampler is
// destroyed, a reading still on its way is dropped on arrival.
//
// Owned by its page; request() and the handler run on the main thread.
#include <functional>
#include <memory>

#include "pages/status/battery_box.h"
#include "platform/core/dispatch.h"

namespace pages::status {

class BatterySampler {
 public:
  using Handler = std::function<void(const BatterySnapshot&)>;
  using Reader = std::function<BatterySnapshot()>;

  // `reader` defaults to the machine's battery (metrics::Battery).
  explicit BatterySampler(Handler handler, Reader reader = {});
  ~BatterySampler();
  BatterySampler(const BatterySampler&) = delete;
  BatterySampler& operator=(const BatterySampler&) = delete;

  // Starts a reading unless one is in flight; true when it started.
  bool request();
  bool inFlight() const;

  // One reading of the machine's battery: opened, read and closed once.
  static BatterySnapshot readBattery();

 private:
  struct State;
  std::shared_ptr<State> state_;
  platform::dispatch::QueuePtr queue_;
  Reader reader_;
};

}  // namespace pages::status
