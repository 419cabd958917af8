#include "pages/status/battery_sampler.h"

#include "metrics/battery_info.h"

namespace pages::status {

// Touched on the main thread only; the queue's task carries no reference to
// it but the shared pointer it hands back to the main queue.
struct BatterySampler::State {
  Handler handler;
  bool alive = true;
  bool inFlight = false;
};

BatterySampler::BatterySampler(Handler handler, Reader reader)
    : state_(std::make_shared<State>()),
      queue_(platform::dispatch::makeSerialQueue("com.Vorstane.Sweepora.battery")),
      reader_(reader ? std::move(reader) : Reader(&BatterySampler::readBattery)) {
  state_->handler = std::move(handler);
}

BatterySampler::~BatterySampler() { state_->alive = false; }

bool BatterySampler::inFlight() const { return state_->inFlight; }

bool BatterySampler::request() {
  if (state_->inFlight) return false;
  state_->inFlight = true;
  queue_->async([state = state_, reader = reader_] {
    BatterySnapshot snapshot = reader();
    platform::dispatch::mainQueue()->async([state, snapshot] {
      state->inFlight = false;
      if (state->alive && state->handler) state->handler(snapshot);
    });
  });
  return true;
}

BatterySnapshot BatterySampler::readBattery() {
  metrics::Battery battery;
  BatterySnapshot snapshot;
  if (battery.open() != 0) return snapshot;
  snapshot.found = true;
  snapshot.current = battery.currentCapacity();
  snapshot.max = battery.maxCapactiy();
  snapshot.charge = metrics::Battery::chargeOf(snapshot.current, snapshot.max);
  snapshot.charging = battery.isCharging();
  snapshot.charged = battery.isCharged();
  snapshot.cycles = battery.cycleCount();
  snapshot.minutes = battery.timeRemaining();
  battery.close();
  return snapshot;
}

}  // namespace pages::status
