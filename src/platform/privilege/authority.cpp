#include "platform/privilege/authority.h"

#include <thread>
#include <utility>

namespace platform {

void Authority::authorizeAsync(const PeerProcess& subject, Answer answer) {
  // A thread per check: the checks a server lets wait are few and bounded by
  // its own caps, and none of them holds a thread the server shares.
  std::thread([self = shared_from_this(), subject, answer = std::move(answer)] {
    Refusal refusal;
    const bool authorized = self->authorize(subject, refusal);
    answer(authorized, std::move(refusal));
  }).detach();
}

}  // namespace platform
