#include "platform/privilege/polkit_authority.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <memory>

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
  bool is(const char* name) const { return sd_bus_error_has_name(&error_, name); }
  std::string text(int code) const {
    if (error_.message) return error_.message;
    if (error_.name) return error_.name;
    return std::strerror(-code);
  }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

constexpr uint32_t kAllowUserInteraction = 1;

// The reply's details say "polkit.dismissed" when the user closed the prompt.
bool dismissedIn(sd_bus_message* reply) {
  if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "{ss}") <= 0) return false;
  const char* key = nullptr;
  const char* value = nullptr;
  while (sd_bus_message_read(reply, "{ss}", &key, &value) > 0)
    if (std::strcmp(key, "polkit.dismissed") == 0) return true;
  return false;
}

}  // namespace

bool PolkitAuthority::authorize(const PeerProcess& subject, Refusal& refusal) {
  refusal.kind = Refusal::Kind::unavailable;
  // One bus connection per check: checks may run on several threads at once,
  // and a bus object must stay on one.
  sd_bus* rawBus = nullptr;
  int r = sd_bus_open_system(&rawBus);
  Bus bus(rawBus);
  if (r < 0) {
    refusal.reason = std::string("system bus unavailable: ") + std::strerror(-r);
    return false;
  }
  sd_bus_message* rawCall = nullptr;
  r = sd_bus_message_new_method_call(bus.get(), &rawCall, "org.freedesktop.PolicyKit1",
                                     "/org/freedesktop/PolicyKit1/Authority",
                                     "org.freedesktop.PolicyKit1.Authority", "CheckAuthorization");
  BusMessage call(rawCall);
  if (r >= 0)
    r = sd_bus_message_append(call.get(), "(sa{sv})sa{ss}us", "unix-process", 3, "pid", "u",
                               static_cast<uint32_t>(subject.pid), "start-time", "t", subject.startTime, "uid",
                               "i", static_cast<int32_t>(subject.uid), actionId_.c_str(), 0,
                               kAllowUserInteraction, "");
  if (r < 0) {
    refusal.reason = std::string("cannot build the polkit request: ") + std::strerror(-r);
    return false;
  }
  BusError error;
  sd_bus_message* rawReply = nullptr;
  auto timeoutUsec = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(timeout_).count());
  r = sd_bus_call(bus.get(), call.get(), timeoutUsec, error.get(), &rawReply);
  BusMessage reply(rawReply);
  if (r < 0) {
    if (error.is("org.freedesktop.PolicyKit1.Error.Cancelled")) refusal.kind = Refusal::Kind::dismissed;
    refusal.reason = "polkit: " + error.text(r);
    return false;
  }
  int authorized = 0;
  int challenge = 0;
  r = sd_bus_message_enter_container(reply.get(), SD_BUS_TYPE_STRUCT, "bba{ss}");
  if (r > 0) r = sd_bus_message_read(reply.get(), "bb", &authorized, &challenge);
  if (r <= 0) {
    refusal.reason = "polkit gave an unexpected answer";
    return false;
  }
  if (authorized) return true;
  // Interaction was allowed: a challenge still standing means polkit found
  // no authentication agent to put it to.
  if (dismissedIn(reply.get())) {
    refusal = {Refusal::Kind::dismissed, "the password prompt was dismissed"};
  } else if (challenge) {
    refusal = {Refusal::Kind::noAgent, "authentication required, and no authentication agent to ask"};
  } else {
    refusal = {Refusal::Kind::notAuthorized, "not authorized"};
  }
  return false;
}

}  // namespace platform
