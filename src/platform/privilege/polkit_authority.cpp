#include "platform/privilege/polkit_authority.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <memory>

#include "platform/privilege/bus_call_thread.h"

namespace platform {
namespace {

struct BusUnref {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusUnref>;
using BusMessage = std::unique_ptr<sd_bus_message, MessageUnref>;

class BusError {
 public:
  ~BusError() { sd_bus_error_free(&error_); }
  sd_bus_error* get() { return &error_; }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

constexpr uint32_t kAllowUserInteraction = 1;

int newAuthorityCall(sd_bus* bus, sd_bus_message** call, const char* method) {
  return sd_bus_message_new_method_call(bus, call, "org.freedesktop.PolicyKit1",
                                        "/org/freedesktop/PolicyKit1/Authority",
                                        "org.freedesktop.PolicyKit1.Authority", method);
}

// The check for `subject`, ready to go on `bus`: empty, or why not. A check
// with a cancellation id can be taken back with it.
std::string newCheck(sd_bus* bus, const std::string& actionId, const PeerProcess& subject,
                     const std::string& cancellationId, sd_bus_message** call) {
  int r = newAuthorityCall(bus, call, "CheckAuthorization");
  if (r >= 0)
    r = sd_bus_message_append(*call, "(sa{sv})sa{ss}us", "unix-process", 3, "pid", "u",
                              static_cast<uint32_t>(subject.pid), "start-time", "t", subject.startTime, "uid", "i",
                              static_cast<int32_t>(subject.uid), actionId.c_str(), 0, kAllowUserInteraction,
                              cancellationId.c_str());
  if (r >= 0) return {};
  *call = sd_bus_message_unref(*call);
  return std::string("cannot build the polkit request: ") + std::strerror(-r);
}

std::string newCancel(sd_bus* bus, const std::string& cancellationId, sd_bus_message** call) {
  int r = newAuthorityCall(bus, call, "CancelCheckAuthorization");
  if (r >= 0) r = sd_bus_message_append(*call, "s", cancellationId.c_str());
  if (r >= 0) return {};
  *call = sd_bus_message_unref(*call);
  return std::string("cannot build the polkit cancellation: ") + std::strerror(-r);
}

// The reply's details say "polkit.dismissed" when the user closed the prompt.
bool dismissedIn(sd_bus_message* reply) {
  if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "{ss}") <= 0) return false;
  const char* key = nullptr;
  const char* value = nullptr;
  while (sd_bus_message_read(reply, "{ss}", &key, &value) > 0)
    if (std::strcmp(key, "polkit.dismissed") == 0) return true;
  return false;
}

// What polkit's answer to a check says, however it was asked.
bool readCheck(const BusOutcome& outcome, Refusal& refusal) {
  refusal = {Refusal::Kind::unavailable, {}};
  if (!outcome.failure.empty()) {
    refusal.reason = outcome.failure;
    return false;
  }
  if (!outcome.reply) {
    const sd_bus_error* error = outcome.error;
    if (error && sd_bus_error_has_name(error, "org.freedesktop.PolicyKit1.Error.Cancelled"))
      refusal.kind = Refusal::Kind::dismissed;
    std::string text = error && error->message ? error->message
                       : error && error->name  ? error->name
                                               : std::strerror(-outcome.code);
    refusal.reason = "polkit: " + text;
    return false;
  }
  sd_bus_message* reply = outcome.reply;
  int authorized = 0;
  int challenge = 0;
  int r = sd_bus_message_enter_container(reply, SD_BUS_TYPE_STRUCT, "bba{ss}");
  if (r > 0) r = sd_bus_message_read(reply, "bb", &authorized, &challenge);
  if (r <= 0) {
    refusal.reason = "polkit gave an unexpected answer";
    return false;
  }
  if (authorized) return true;
  // Interaction was allowed: a challenge still standing means polkit found
  // no authentication agent to put it to.
  if (dismissedIn(reply)) {
    refusal = {Refusal::Kind::dismissed, "the password prompt was dismissed"};
  } else if (challenge) {
    refusal = {Refusal::Kind::noAgent, "authentication required, and no authentication agent to ask"};
  } else {
    refusal = {Refusal::Kind::notAuthorized, "not authorized"};
  }
  return false;
}

}  // namespace

PolkitAuthority::PolkitAuthority(std::string actionId, std::chrono::seconds timeout)
    : actionId_(std::move(actionId)), timeout_(timeout) {}

PolkitAuthority::~PolkitAuthority() = default;

bool PolkitAuthority::authorize(const PeerProcess& subject, Refusal& refusal) {
  // One bus connection per check: checks may run on several threads at once,
  // and a bus object must stay on one.
  sd_bus* rawBus = nullptr;
  int r = sd_bus_open_system(&rawBus);
  Bus bus(rawBus);
  if (r < 0) return readCheck({nullptr, nullptr, r, "system bus unavailable: " + std::string(std::strerror(-r))}, refusal);
  sd_bus_message* rawCall = nullptr;
  std::string failure = newCheck(bus.get(), actionId_, subject, {}, &rawCall);
  BusMessage call(rawCall);
  if (!failure.empty()) return readCheck({nullptr, nullptr, 0, std::move(failure)}, refusal);
  BusError error;
  sd_bus_message* rawReply = nullptr;
  const auto usec = std::chrono::duration_cast<std::chrono::microseconds>(timeout_).count();
  r = sd_bus_call(bus.get(), call.get(), static_cast<uint64_t>(usec), error.get(), &rawReply);
  BusMessage reply(rawReply);
  if (r < 0) return readCheck({nullptr, error.get(), r, {}}, refusal);
  return readCheck({reply.get(), nullptr, 0, {}}, refusal);
}

void PolkitAuthority::authorizeAsync(const PeerProcess& subject, Answer answer) {
  BusCallThread* calls = nullptr;
  std::string cancellationId;
  {
    std::lock_guard lock(mutex_);
    if (!calls_) calls_ = std::make_unique<BusCallThread>();
    calls = calls_.get();
    cancellationId = "check-" + std::to_string(++checks_);
  }
  calls->call(
      [subject, actionId = actionId_, cancellationId](sd_bus* bus, sd_bus_message** call) {
        return newCheck(bus, actionId, subject, cancellationId, call);
      },
      timeout_,
      // The check holds the authority, and with it the thread, until it is
      // answered; the last answer may thus end both, from that thread.
      [self = shared_from_this(), answer = std::move(answer)](const BusOutcome& outcome) {
        Refusal refusal;
        const bool authorized = readCheck(outcome, refusal);
        answer(authorized, std::move(refusal));
      },
      // A check that timed out is taken back, so that no password dialog
      // stays open for it.
      [cancellationId](sd_bus* bus, sd_bus_message** call) { return newCancel(bus, cancellationId, call); });
}

}  // namespace platform
