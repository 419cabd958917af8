#pragma once
// An authentication agent for the private polkit that holds every
// authentication polkit begins with it, as a password dialog left open does,
// until the test says how each subject's end: the right password typed, a
// wrong one, or the dialog closed. It registers for the given processes (as
// root may for any), serves polkit on a thread of its own, and answers
// polkit as root in the place of polkit's password helper.
#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/unique_fd.h"
#include "platform/ipc/peer_credentials.h"

namespace polkittest {

class HoldingAgent {
 public:
  enum class Ending { authenticated, wrongPassword, dismissed };

  HoldingAgent(const std::string& busAddress, const std::vector<platform::PeerProcess>& subjects);
  ~HoldingAgent();
  HoldingAgent(const HoldingAgent&) = delete;
  HoldingAgent& operator=(const HoldingAgent&) = delete;

  // Why the agent could not register; empty once it serves.
  const std::string& error() const { return error_; }
  // Waits until exactly `count` authentications are held.
  bool waitUntilHolding(size_t count, std::chrono::milliseconds timeout);
  // Ends every authentication held for `subject` as `ending` says.
  void end(pid_t subject, Ending ending);
  // What went wrong while ending authentications (polkit refused a
  // response, a reply could not go); empty when nothing did.
  std::string failures();

 private:
  struct Held {
    sd_bus_message* call = nullptr;
    std::string cookie;
    pid_t subject = 0;
    uint32_t adminUid = 0;
  };

  static int onMessage(sd_bus_message* message, void* userdata, sd_bus_error* error);
  void hold(sd_bus_message* message);
  void cancel(sd_bus_message* message);
  void serve();
  void finish(Held& held, Ending ending);

  std::string error_;
  sd_bus* bus_ = nullptr;
  platform::UniqueFd wake_;
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Held> held_;                       // the thread's; its size guarded by mutex_
  size_t heldCount_ = 0;                         // guarded by mutex_
  std::deque<std::pair<pid_t, Ending>> orders_;  // guarded by mutex_
  std::string failures_;                         // guarded by mutex_
  bool stopping_ = false;                        // guarded by mutex_
};

}  // namespace polkittest
