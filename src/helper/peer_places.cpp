#include "helper/peer_places.h"

#include <algorithm>
#include <utility>

#include "platform/core/dispatch.h"

namespace helper {
namespace {

namespace ipc = platform::ipc;
using Clock = Admission::Clock;

}  // namespace

std::shared_ptr<PeerPlaces> PeerPlaces::create(platform::UniqueFd listeningSocket, Admission::Caps caps,
                                               AccountMap accounts, std::shared_ptr<platform::Authority> authority,
                                               std::shared_ptr<LogThrottle> log, Offer offer) {
  std::shared_ptr<PeerPlaces> places(
      new PeerPlaces(caps, std::move(accounts), std::move(authority), std::move(log), std::move(offer)));
  places->listener_ = ipc::Listener::sorting(
      std::move(listeningSocket), [weak = std::weak_ptr<PeerPlaces>(places)](platform::UniqueFd client, uid_t user) {
        if (auto self = weak.lock()) self->arrived(std::move(client), user);
      });
  return places;
}

PeerPlaces::PeerPlaces(Admission::Caps caps, AccountMap accounts, std::shared_ptr<platform::Authority> authority,
                       std::shared_ptr<LogThrottle> log, Offer offer)
    : caps_(caps),
      accounts_(std::move(accounts)),
      authority_(std::move(authority)),
      log_(std::move(log)),
      offer_(std::move(offer)),
      admission_(caps, [this](Id id) { return firstCallPendingLocked(id); }) {}

void PeerPlaces::resume() { listener_->resume(); }

std::string PeerPlaces::endpoint() const { return listener_->endpoint(); }

size_t PeerPlaces::waiting() const {
  std::lock_guard lock(mutex_);
  return admission_.waiting();
}

void PeerPlaces::arrived(platform::UniqueFd client, uid_t user) {
  Admission::Steps steps;
  const uid_t account = accounts_.accountOf(user);
  bool closed = false;
  {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    // Room is made first from those that left while they waited.
    if (admission_.waiting(account) >= caps_.waitingPerAccount) {
      for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->second.account == account && ipc::leftSilently(it->second.socket.get())) {
          const Id gone = it->first;
          it = waiting_.erase(it);
          admission_.closed(gone, now, steps);
        } else {
          ++it;
        }
      }
    }
    const Id id = nextId_++;
    switch (admission_.arrived(id, account, now, steps)) {
      case Admission::Arrival::taken:
        waiting_[id] = {std::move(client), account};
        steps.take.insert(steps.take.begin(), id);
        break;
      case Admission::Arrival::waits:
        waiting_[id] = {std::move(client), account};
        break;
      case Admission::Arrival::closed:
        closed = true;
        break;
    }
  }
  if (closed) {
    listener_->post([log = log_, user] {
      log->write("closed connection of uid " + std::to_string(user) +
                 ": its account holds its share and has as many waiting as may wait");
    });
  }
  apply(std::move(steps));
}

void PeerPlaces::closed(Id id) {
  Admission::Steps steps;
  std::function<void()> lookAgain;
  {
    std::lock_guard lock(mutex_);
    connections_.erase(id);
    admission_.closed(id, Clock::now(), steps);
    if (admission_.exiting()) lookAgain = lookAgain_;
  }
  apply(std::move(steps));
  if (lookAgain) lookAgain();
}

void PeerPlaces::whenClosedAtExit(std::function<void()> lookAgain) {
  std::lock_guard lock(mutex_);
  lookAgain_ = std::move(lookAgain);
}

void PeerPlaces::ask(Id id, const platform::PeerProcess& peer, platform::Authority::Answer answer) {
  Admission::Steps steps;
  bool admitted;
  {
    std::lock_guard lock(mutex_);
    admitted = admission_.wantsCheck(id, Clock::now(), steps);
    if (admitted) checks_[id] = {peer, answer};
  }
  if (!admitted) {
    answer(false, {platform::Refusal::Kind::unavailable, "its connection is leaving"});
    return;
  }
  apply(std::move(steps));
}

void PeerPlaces::answered(Id id, bool yes, platform::Refusal refusal, const platform::Authority::Answer& answer) {
  Admission::Steps steps;
  {
    std::lock_guard lock(mutex_);
    admission_.checkAnswered(id, yes, Clock::now(), steps);
  }
  apply(std::move(steps));
  answer(yes, std::move(refusal));
}

void PeerPlaces::workStarted(Id id) {
  std::lock_guard lock(mutex_);
  admission_.workStarted(id);
}

void PeerPlaces::workEnded(Id id) {
  Admission::Steps steps;
  {
    std::lock_guard lock(mutex_);
    admission_.workEnded(id, Clock::now(), steps);
  }
  apply(std::move(steps));
}

std::optional<Clock::time_point> PeerPlaces::exitDue() {
  Admission::Steps steps;
  std::optional<Clock::time_point> again;
  {
    std::lock_guard lock(mutex_);
    again = admission_.exitDue(Clock::now(), steps);
  }
  apply(std::move(steps));
  return again;
}

void PeerPlaces::tickAt(Clock::time_point at) {
  {
    std::lock_guard lock(mutex_);
    if (nextTick_ && *nextTick_ <= at) return;
    nextTick_ = at;
  }
  // The timer is set from the listener's own thread: the accepting one starts nothing.
  listener_->post([weak = weak_from_this(), at] {
    platform::dispatch::asyncAfter(platform::dispatch::globalQueue(),
                                   std::max(at - Clock::now(), Clock::duration::zero()), [weak, at] {
                                     auto self = weak.lock();
                                     if (!self) return;
                                     Admission::Steps steps;
                                     {
                                       std::lock_guard lock(self->mutex_);
                                       if (self->nextTick_ == at) self->nextTick_.reset();
                                       self->admission_.tick(Clock::now(), steps);
                                     }
                                     self->apply(std::move(steps));
                                   });
  });
}

void PeerPlaces::apply(Admission::Steps steps) {
  if (steps.again) tickAt(*steps.again);
  if (steps.close.empty() && steps.take.empty() && steps.ask.empty()) return;
  listener_->post([weak = weak_from_this(), steps = std::move(steps)] {
    if (auto self = weak.lock()) self->carryOut(steps);
  });
}

void PeerPlaces::carryOut(const Admission::Steps& steps) {
  for (Id id : steps.close) {
    std::shared_ptr<ipc::Connection> connection;
    {
      std::lock_guard lock(mutex_);
      if (auto it = connections_.find(id); it != connections_.end()) connection = it->second.lock();
    }
    if (connection) connection->invalidate("gave its place to a connection of an account that had none");
  }
  for (Id id : steps.take) take(id);
  for (Id id : steps.ask) startCheck(id);
}

void PeerPlaces::take(Id id) {
  platform::UniqueFd client;
  {
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    client = std::move(it->second.socket);
    waiting_.erase(it);
  }
  // It may have given up while it waited.
  if (ipc::leftSilently(client.get())) return closed(id);
  auto connection = ipc::Connection::adopt(std::move(client), "ipc connection");
  {
    std::lock_guard lock(mutex_);
    connections_[id] = connection;
  }
  // Counted until it closes, from before it is offered, so that it can never
  // close uncounted.
  connection->keepWhileOpen(std::shared_ptr<void>(nullptr, [weak = weak_from_this(), id](void*) {
    if (auto self = weak.lock()) self->closed(id);
  }));
  // The helper's checks of the peer take a while: off this thread.
  platform::dispatch::globalQueue()->async([offer = offer_, connection, id] {
    bool accepted = false;
    try {
      accepted = offer(connection, id);
    } catch (...) {
      accepted = false;
    }
    if (!accepted) connection->invalidate();
  });
}

bool PeerPlaces::firstCallPendingLocked(Id id) const {
  // Placed but not taken over yet: its socket holds what it sent, if anything.
  if (auto it = waiting_.find(id); it != waiting_.end()) return ipc::hasUnreadBytes(it->second.socket.get());
  auto it = connections_.find(id);
  if (it == connections_.end()) return false;
  // A connection is invalidated, which drops its count and so never calls
  // closed() again, before its last owner lets go: letting go here is safe.
  auto connection = it->second.lock();
  return connection && connection->firstCallPending();
}

void PeerPlaces::startCheck(Id id) {
  Check check;
  std::shared_ptr<ipc::Connection> connection;
  {
    std::lock_guard lock(mutex_);
    auto it = checks_.find(id);
    if (it == checks_.end()) return;
    check = std::move(it->second);
    checks_.erase(it);
    if (auto c = connections_.find(id); c != connections_.end()) connection = c->second.lock();
  }
  // Its client has gone while it waited for its turn: nothing to ask.
  if (!connection || !connection->isValid())
    return answered(id, false, {platform::Refusal::Kind::unavailable, "its connection closed"}, check.answer);
  if (!authority_) return answered(id, false, {platform::Refusal::Kind::unavailable, "no authority"}, check.answer);
  authority_->authorizeAsync(check.peer,
                             [weak = weak_from_this(), id, answer = check.answer](bool yes, platform::Refusal refusal) {
                               if (auto self = weak.lock()) return self->answered(id, yes, std::move(refusal), answer);
                               answer(yes, std::move(refusal));
                             });
}

}  // namespace helper
