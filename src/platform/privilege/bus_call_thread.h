#pragma once
// Method calls on the system bus that hold no thread while they wait. Each
// call goes out asynchronously, with its own timeout, on one of a few bus
// connections served by one thread of this object's own: the bus lets one
// connection wait for a bounded number of replies, so another connection
// opens as calls pile up, and idle ones close again.
//
// The outcome of each call is handed over exactly once, on that thread: its
// reply, the error that came in its place (the callee's, a timeout, a bus
// that went away: every call waiting on it fails), or why it could not be
// made. Outcomes are handed over one at a time, so a handler that takes long
// holds up every other; hand long work to a queue.
#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

struct BusOutcome {
  sd_bus_message* reply = nullptr;      // the method's return, when it came
  const sd_bus_error* error = nullptr;  // else the bus error that came in its place
  int code = 0;                         // else, or with it, a negative errno
  std::string failure;                  // set when the call could not be made at all
};

class BusCallThread {
 public:
  // Makes the call on `bus`: empty, or why it cannot.
  using Build = std::function<std::string(sd_bus* bus, sd_bus_message** call)>;
  using Done = std::function<void(const BusOutcome& outcome)>;

  explicit BusCallThread(size_t callsPerConnection = 64);
  // Calls still waiting get a failure, then the thread ends. It is joined,
  // unless this runs on that thread (from a handler): it then ends by itself
  // once the handler has returned.
  ~BusCallThread();
  BusCallThread(const BusCallThread&) = delete;
  BusCallThread& operator=(const BusCallThread&) = delete;

  // Returns at once; `done` runs later on the thread, never on this stack.
  // `withdraw`, when given, makes the message that takes the call back from
  // its callee when no answer came in time; it goes on the same connection.
  void call(Build build, std::chrono::microseconds timeout, Done done, Build withdraw = nullptr);

 private:
  struct Loop;
  std::shared_ptr<Loop> loop_;
  std::thread thread_;
};

}  // namespace platform
