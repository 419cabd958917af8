/*
 * Keeps polkit's BeginAuthentication calls unanswered on a private bus until a test orders their
 * end. The constructor connects, exports the agent object and registers it for each subject, then
 * hands the bus and held_ to a thread running serve(). Test threads never touch either while it
 * runs: they queue orders under mutex_, wake the thread through an eventfd, and follow its
 * progress through heldCount_ and changed_.
 */
#include "polkit/holding_agent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace polkittest {
namespace {

// The object is exported at this path and the same path is given at registration, since polkit
// calls the agent back there.
constexpr char kPath[] = "/com/Vorstane/Sweepora/TestAgent";
constexpr char kAgentInterface[] = "org.freedesktop.PolicyKit1.AuthenticationAgent";
constexpr char kPolkit[] = "org.freedesktop.PolicyKit1";
constexpr char kAuthorityPath[] = "/org/freedesktop/PolicyKit1/Authority";
constexpr char kAuthorityInterface[] = "org.freedesktop.PolicyKit1.Authority";

class BusError {
 public:
  ~BusError() { sd_bus_error_free(&error_); }
  sd_bus_error* get() { return &error_; }
  // Takes the negative errno sd-bus returned, and uses it when the failure left no message in the
  // error.
  std::string text(int r) const { return error_.message ? error_.message : std::strerror(-r); }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// sd_bus_get_timeout gives an absolute time in microseconds on this same clock. For example, 2 s
// and 500,000 ns become 2,000,500.
uint64_t monotonicUsec() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

// The subject's pid among an authentication's details.
pid_t subjectIn(sd_bus_message* call) {
  pid_t pid = 0;
  if (sd_bus_message_enter_container(call, SD_BUS_TYPE_ARRAY, "{ss}") <= 0) return 0;
  const char* key = nullptr;
  const char* value = nullptr;
  while (sd_bus_message_read(call, "{ss}", &key, &value) > 0)
    if (std::strcmp(key, "polkit.subject-pid") == 0) pid = static_cast<pid_t>(std::atoi(value));
  // Leaving the array moves the read position on to the cookie, which hold() reads next. A pid of
  // 0 means none was found.
  sd_bus_message_exit_container(call);
  return pid;
}

// The uid of the first user polkit would take the password of.
bool firstUserIn(sd_bus_message* call, uint32_t& uid) {
  if (sd_bus_message_enter_container(call, SD_BUS_TYPE_ARRAY, "(sa{sv})") <= 0) return false;
  // Only the first entry is entered, and the containers are left open on success, so this must be
  // the last thing read from the message.
  if (sd_bus_message_enter_container(call, SD_BUS_TYPE_STRUCT, "sa{sv}") <= 0) return false;
  const char* kind = nullptr;
  if (sd_bus_message_read(call, "s", &kind) <= 0 || std::strcmp(kind, "unix-user") != 0) return false;
  if (sd_bus_message_enter_container(call, SD_BUS_TYPE_ARRAY, "{sv}") <= 0) return false;
  bool found = false;
  while (sd_bus_message_enter_container(call, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(call, "s", &key);
    if (std::strcmp(key, "uid") == 0 && sd_bus_message_read(call, "v", "u", &uid) > 0) {
      found = true;
    } else {
      // An entry can be left only when fully read, so values that are not wanted have to be
      // skipped.
      sd_bus_message_skip(call, "v");
    }
    sd_bus_message_exit_container(call);
  }
  return found;
}

}  // namespace

HoldingAgent::HoldingAgent(const std::string& busAddress, const std::vector<platform::PeerProcess>& subjects)
    : wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  // Each step runs only if the ones before it succeeded, so r ends up holding the first failure.
  int r = sd_bus_new(&bus_);
  if (r >= 0) r = sd_bus_set_address(bus_, busAddress.c_str());
  if (r >= 0) r = sd_bus_set_bus_client(bus_, 1);
  if (r >= 0) r = sd_bus_start(bus_);
  // Exported before registering, so the object exists by the time polkit can call it. sd-bus keeps
  // the pointer to this agent, which therefore must not move.
  if (r >= 0) r = sd_bus_add_object(bus_, nullptr, kPath, onMessage, this);
  if (r < 0) {
    error_ = std::string("the agent cannot use the private bus: ") + std::strerror(-r);
    return;
  }
  for (const auto& subject : subjects) {
    BusError error;
    // The subject is a kind with three properties, followed by a locale and the object path. The
    // start time tells the process from a later one that reuses its pid.
    r = sd_bus_call_method(bus_, kPolkit, kAuthorityPath, kAuthorityInterface, "RegisterAuthenticationAgent",
                           error.get(), nullptr, "(sa{sv})ss", "unix-process", 3, "pid", "u",
                           static_cast<uint32_t>(subject.pid), "start-time", "t", subject.startTime, "uid", "i",
                           static_cast<int32_t>(subject.uid), "C", kPath);
    if (r < 0) {
      error_ = "polkit did not take the agent for pid " + std::to_string(subject.pid) + ": " + error.text(r);
      return;
    }
  }
  // Started last, so the blocking registration calls never share the connection with serve().
  thread_ = std::thread([this] { serve(); });
}

HoldingAgent::~HoldingAgent() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof(one));
  // Not joinable when the constructor gave up early. After the join nothing else uses held_ or the
  // bus, so both can be released without the lock.
  if (thread_.joinable()) thread_.join();
  for (auto& held : held_) sd_bus_message_unref(held.call);
  sd_bus_close_unref(bus_);
}

bool HoldingAgent::waitUntilHolding(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Equality, not "at least", lets a caller also wait for the number to fall, for instance to 0
  // after a cancellation.
  return changed_.wait_for(lock, timeout, [&] { return heldCount_ == count; });
}

void HoldingAgent::end(pid_t subject, Ending ending) {
  {
    std::lock_guard lock(mutex_);
    // Only queues the order; serve() carries it out later. An order for a subject with nothing
    // held has no effect.
    orders_.emplace_back(subject, ending);
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof(one));
}

std::string HoldingAgent::failures() {
  std::lock_guard lock(mutex_);
  return failures_;
}

// Runs on the serving thread, from sd_bus_process. Returning 1 marks the call as handled even when
// no reply was sent, which is what leaves an authentication open; 0 passes the message on.
int HoldingAgent::onMessage(sd_bus_message* message, void* userdata, sd_bus_error*) {
  auto* agent = static_cast<HoldingAgent*>(userdata);
  if (sd_bus_message_is_method_call(message, kAgentInterface, "BeginAuthentication")) {
    agent->hold(message);
    return 1;
  }
  if (sd_bus_message_is_method_call(message, kAgentInterface, "CancelAuthentication")) {
    agent->cancel(message);
    return 1;
  }
  return 0;
}

void HoldingAgent::hold(sd_bus_message* message) {
  Held held;
  const char* action = nullptr;
  const char* text = nullptr;
  const char* icon = nullptr;
  const char* cookie = nullptr;
  bool read = sd_bus_message_read(message, "sss", &action, &text, &icon) > 0;
  held.subject = read ? subjectIn(message) : 0;
  // Fields must be read in message order, and the short circuit stops at the first that fails.
  read = read && sd_bus_message_read(message, "s", &cookie) > 0 && firstUserIn(message, held.adminUid);
  if (!read) {
    // An unreadable call is answered at once, so polkit is not left waiting for an agent that does
    // not hold it.
    sd_bus_reply_method_errorf(message, "org.freedesktop.DBus.Error.InvalidArgs", "unexpected authentication");
    std::lock_guard lock(mutex_);
    failures_ += "polkit began an authentication the agent could not read\n";
    return;
  }
  // The cookie points into the message, so it is copied; the extra reference below keeps the call
  // itself for the later reply.
  held.cookie = cookie;
  held.call = sd_bus_message_ref(message);
  held_.push_back(std::move(held));
  std::lock_guard lock(mutex_);
  ++heldCount_;
  changed_.notify_all();
}

void HoldingAgent::cancel(sd_bus_message* message) {
  // polkit takes back an authentication whose check went away: the dialog
  // closes.
  const char* cookie = nullptr;
  if (sd_bus_message_read(message, "s", &cookie) > 0) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->cookie != cookie) continue;
      finish(*it, Ending::dismissed);
      // The erase invalidates the iterator, so the loop must stop here.
      held_.erase(it);
      break;
    }
  }
  sd_bus_reply_method_return(message, "");
}

void HoldingAgent::finish(Held& held, Ending ending) {
  std::string failure;
  int r = 0;
  // The response has to reach polkit before the held call returns, because polkit judges the
  // outcome at that return. A wrong password sends no response and just returns, which leaves the
  // check unauthorized.
  if (ending == Ending::authenticated) {
    BusError error;
    r = sd_bus_call_method(bus_, kPolkit, kAuthorityPath, kAuthorityInterface, "AuthenticationAgentResponse2",
                           error.get(), nullptr, "us(sa{sv})", static_cast<uint32_t>(::getuid()), held.cookie.c_str(),
                           "unix-user", 1, "uid", "u", held.adminUid);
    if (r < 0) failure = "polkit refused the response: " + error.text(r);
  }
  if (ending == Ending::dismissed) {
    r = sd_bus_reply_method_errorf(held.call, "org.freedesktop.PolicyKit1.Error.Cancelled", "the dialog was closed");
  } else {
    r = sd_bus_reply_method_return(held.call, "");
  }
  if (r < 0 && failure.empty()) failure = std::string("cannot end an authentication: ") + std::strerror(-r);
  // The unref returns null, so no stale pointer remains. The count falls only after the reply was
  // issued, so a waiter never sees an authentication as ended too early.
  held.call = sd_bus_message_unref(held.call);
  std::lock_guard lock(mutex_);
  --heldCount_;
  if (!failure.empty()) failures_ += failure + "\n";
  changed_.notify_all();
}

void HoldingAgent::serve() {
  bool alive = true;
  for (;;) {
    while (alive) {
      const int r = sd_bus_process(bus_, nullptr);
      // A dead connection does not end the thread: orders and the stop request are still served,
      // only without the bus.
      if (r < 0) alive = false;
      if (r <= 0) break;
    }
    std::deque<std::pair<pid_t, Ending>> orders;
    {
      std::lock_guard lock(mutex_);
      // Taking the whole queue frees the mutex before finish(), which locks it itself and may
      // block on a call to polkit.
      orders.swap(orders_);
      // Stops only with no orders left, so those queued before destruction are still carried out.
      if (orders.empty() && stopping_) return;
    }
    if (!orders.empty()) {
      for (const auto& [subject, ending] : orders) {
        for (auto it = held_.begin(); it != held_.end();) {
          if (it->subject != subject) {
            ++it;
            continue;
          }
          finish(*it, ending);
          it = held_.erase(it);
        }
      }
      continue;  // responses may have queued messages for us
    }
    int timeout = -1;
    // poll ignores a negative descriptor, so a lost bus leaves only the wake descriptor to wait
    // on.
    pollfd fds[2] = {{wake_.get(), POLLIN, 0}, {-1, 0, 0}};
    if (alive) {
      fds[1] = {sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0};
      uint64_t until = 0;
      if (sd_bus_get_timeout(bus_, &until) > 0 && until != UINT64_MAX) {
        const uint64_t now = monotonicUsec();
        // Rounded up so poll does not return just before the deadline and spin: 1,500 microseconds
        // left give 2 ms. The wait is capped at 60 s and is 0 when the deadline has passed.
        timeout = until > now ? static_cast<int>(std::min<uint64_t>((until - now + 999) / 1000, 60'000)) : 0;
      }
    }
    ::poll(fds, 2, timeout);
    if (fds[0].revents != 0) {
      uint64_t count = 0;
      // Reading resets the counter; otherwise poll would return at once every time. Several wakes
      // collapse into one, which is enough because orders are taken all together.
      [[maybe_unused]] ssize_t n = ::read(wake_.get(), &count, sizeof(count));
    }
  }
}

}  // namespace polkittest
