/*
 * Decides which connections hold a place, which wait and which have to go, so that the accounts
 * share the places. It only keeps the books: what the caller has to do is added to Steps.
 * Arrivals, closings, checks and ended work update the records in entries_ and the queues in
 * accounts_, then run fill() to hand out places. A waiting id stands in both, so they must change
 * together. An evicted connection is only marked as leaving; its record goes once closed() reports
 * it and nothing of it is in hand.
 */
#include "helper/admission.h"

#include <algorithm>
#include <tuple>

namespace helper {
namespace {

// How soon a connection spared for what its peer sent is looked at again.
constexpr auto kLookAgain = std::chrono::milliseconds(100);

}  // namespace

size_t Admission::idle() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return idle(e.second); }));
}

size_t Admission::held(uid_t account) const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [account](const auto& e) {
    return e.second.account == account && holds(e.second);
  }));
}

size_t Admission::waiting(uid_t account) const {
  auto it = accounts_.find(account);
  return it == accounts_.end() ? 0 : it->second.waiting.size();
}

size_t Admission::waiting() const {
  size_t count = 0;
  for (const auto& [uid, account] : accounts_) count += account.waiting.size();
  return count;
}

size_t Admission::asking(uid_t account) const {
  auto it = accounts_.find(account);
  return it == accounts_.end() ? 0 : it->second.asking;
}

bool Admission::inHand() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return inHand(e.second); });
}

bool Admission::isPlaced(Id id) const {
  auto it = entries_.find(id);
  return it != entries_.end() && it->second.placed && !it->second.leaving;
}

bool Admission::isWaiting(Id id) const {
  auto it = entries_.find(id);
  return it != entries_.end() && !it->second.placed;
}

Admission::Arrival Admission::arrived(Id id, uid_t account, Clock::time_point now, Steps& steps) {
  Entry entry;
  entry.account = account;
  entry.lastWork = now;
  entry.placedAt = now;
  entry.order = ++order_;
  // Counted before the new entry is stored, so the newcomer does not use up its own share.
  const size_t holding = held(account);
  const bool hasShare = holding < caps_.perAccount;
  // Waiting peers of the account come first, then a place of its own, or
  // one made for an account that holds none.
  if (hasShare && waiting(account) == 0 && (idle() < caps_.places || (holding == 0 && evictFor(account, now, steps)))) {
    entry.placed = true;
    entries_[id] = entry;
    return Arrival::taken;
  }
  // This lookup may create the account's state, which is why the refusal below calls forget(). A
  // refused id gets no entry, so a later closed() for it does nothing.
  auto& queue = accounts_[account].waiting;
  if (queue.size() >= caps_.waitingPerAccount) {
    forget(account);
    return Arrival::closed;
  }
  queue.push_back(id);
  entries_[id] = entry;
  fill(now, steps);
  return isPlaced(id) ? Arrival::taken : Arrival::waits;
}

void Admission::closed(Id id, Clock::time_point now, Steps& steps) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  Entry& entry = it->second;
  if (!entry.placed) {
    auto& queue = accounts_[entry.account].waiting;
    queue.erase(std::remove(queue.begin(), queue.end(), id), queue.end());
    // Copied because erasing the entry ends the life of the reference, and forget() still needs
    // the account.
    const uid_t account = entry.account;
    entries_.erase(it);
    forget(account);
  } else {
    entry.open = false;
    settle(id);
  }
  fill(now, steps);
}

bool Admission::wantsCheck(Id id, Clock::time_point now, Steps& steps) {
  auto it = entries_.find(id);
  if (it == entries_.end() || !it->second.placed || it->second.leaving || !it->second.open) return false;
  Entry& entry = it->second;
  // A connection has at most one check queued or asked at a time.
  if (entry.check != Check::none) return false;
  entry.check = Check::queued;
  accounts_[entry.account].checks.push_back(id);
  nextChecks(entry.account, steps);
  // It holds no idle place from now on.
  fill(now, steps);
  return true;
}

void Admission::checkAnswered(Id id, bool yes, Clock::time_point now, Steps& steps) {
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.check == Check::none) return;
  Entry& entry = it->second;
  // A copy, as settle() may erase both the entry and the account's state; neither reference may be
  // used after that call.
  const uid_t account = entry.account;
  auto& state = accounts_[account];
  if (entry.check == Check::asking) {
    --state.asking;
  } else {
    state.checks.erase(std::remove(state.checks.begin(), state.checks.end(), id), state.checks.end());
  }
  entry.check = Check::none;
  entry.working = yes;
  entry.lastWork = now;
  settle(id);
  nextChecks(account, steps);
  fill(now, steps);
}

// Takes no Steps, so nobody is placed here; waiting peers are looked at again by the next call
// that runs fill().
void Admission::workStarted(Id id) {
  auto it = entries_.find(id);
  if (it == entries_.end() || !it->second.placed) return;
  it->second.working = true;
}

void Admission::workEnded(Id id, Clock::time_point now, Steps& steps) {
  auto it = entries_.find(id);
  if (it == entries_.end() || !it->second.working) return;
  it->second.working = false;
  it->second.lastWork = now;
  settle(id);
  fill(now, steps);
}

// Returns when to ask again, or nothing once no peer is left to be heard. The first call notes who
// is waiting at that moment; later arrivals are not added. With heardWithin at 2 s and heard
// connections that last worked at 5 s and 6 s, a call at 7 s returns 8 s and one at 8 s returns
// nothing, unless a first call is pending.
std::optional<Admission::Clock::time_point> Admission::exitDue(Clock::time_point now, Steps& steps) {
  if (!exiting_) {
    exiting_ = true;
    for (const auto& [id, entry] : entries_)
      if (!entry.placed) toHear_.insert(id);
    fill(now, steps);
  }
  // Peers that closed while waiting leave the set here; otherwise they would hold up the exit for
  // good.
  std::erase_if(toHear_, [this](Id id) { return !isWaiting(id); });
  if (!toHear_.empty()) return now + caps_.heardWithin;
  std::optional<Clock::time_point> latest;
  for (const auto& [id, entry] : entries_) {
    if (!entry.heard || !entry.open || entry.leaving) continue;
    auto until = entry.lastWork + caps_.heardWithin;
    // Its first call on its way is heard, however long that takes.
    if (until <= now && firstCallPending(id)) until = now + kLookAgain;
    if (!latest || until > *latest) latest = until;
  }
  if (latest && now < *latest) return latest;
  return std::nullopt;
}

void Admission::place(Id id, Entry& entry, Clock::time_point now, Steps& steps) {
  entry.placed = true;
  entry.lastWork = now;
  entry.placedAt = now;
  steps.take.push_back(id);
  if (toHear_.erase(id) > 0) entry.heard = true;
}

void Admission::settle(Id id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  const Entry& entry = it->second;
  if (entry.placed && !entry.open && !inHand(entry)) {
    const uid_t account = entry.account;
    entries_.erase(it);
    forget(account);
  }
}

// Time alone can free a place: a connection passed over while settling may be evicted later, at
// the time given in steps.again.
void Admission::tick(Clock::time_point now, Steps& steps) { fill(now, steps); }

// Marks one idle connection as leaving, of another account, or of the same one if `own` is set.
// False means that none can go now; steps.again may then hold the earliest time worth another try.
bool Admission::evictFor(uid_t account, Clock::time_point now, Steps& steps, bool own) {
  std::map<uid_t, size_t> holding;
  for (const auto& [id, entry] : entries_)
    if (holds(entry)) ++holding[entry.account];
  Entry* victim = nullptr;
  Id victimId = 0;
  size_t victimHeld = 0;
  for (auto& [id, entry] : entries_) {
    if (!idle(entry) || entry.heard || (entry.account == account) != own) continue;
    const bool settling = now < entry.placedAt + caps_.settling;
    if (settling || firstCallPending(id)) {
      // Its request reaching its check makes a place by itself; asked again
      // in case what it sent needed none.
      const auto again = settling ? entry.placedAt + caps_.settling : now + kLookAgain;
      if (!steps.again || again < *steps.again) steps.again = again;
      continue;
    }
    const size_t h = holding[entry.account];
    // The account holding most gives way first, then the connection whose last work is oldest. If
    // one account holds 4 and another 2, an idle connection of the first goes, even if the second
    // has an older one.
    if (!victim || h > victimHeld || (h == victimHeld && entry.lastWork < victim->lastWork)) {
      victim = &entry;
      victimId = id;
      victimHeld = h;
    }
  }
  if (!victim) return false;
  victim->leaving = true;
  steps.close.push_back(victimId);
  return true;
}

void Admission::nextChecks(uid_t account, Steps& steps) {
  auto& state = accounts_[account];
  while (state.asking < caps_.checksPerAccount && !state.checks.empty()) {
    const Id id = state.checks.front();
    state.checks.pop_front();
    auto it = entries_.find(id);
    // An id whose entry is gone or no longer queued is dropped without using one of the account's
    // slots.
    if (it == entries_.end() || it->second.check != Check::queued) continue;
    it->second.check = Check::asking;
    ++state.asking;
    steps.ask.push_back(id);
  }
  forget(account);
}

// Places one peer per round and then counts again, because each placement or eviction changes the
// holdings the order rests on. It ends because each further round needs a peer to have left a
// queue.
void Admission::fill(Clock::time_point now, Steps& steps) {
  for (bool placed = true; placed;) {
    placed = false;
    std::map<uid_t, size_t> holding;
    size_t idleCount = 0;
    for (const auto& [id, entry] : entries_) {
      if (holds(entry)) ++holding[entry.account];
      if (idle(entry)) ++idleCount;
    }
    // The first waiting peer of each account, those of the accounts holding
    // least first, the one waiting longest among equals.
    struct Candidate {
      size_t held;
      uint64_t order;
      Id id;
    };
    std::vector<Candidate> candidates;
    for (const auto& [uid, state] : accounts_) {
      if (state.waiting.empty()) continue;
      const Id front = state.waiting.front();
      const size_t h = holding.count(uid) ? holding[uid] : 0;
      // An account at its cap is passed over, unless its first waiting peer is one to be heard
      // before the exit.
      if (h >= caps_.perAccount && toHear_.count(front) == 0) continue;
      candidates.push_back({h, entries_.at(front).order, front});
    }
    // A peer whose account holds 0 and that came ninth goes before one whose account holds 1 and
    // that came second.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
      return std::tie(a.held, a.order) < std::tie(b.held, b.order);
    });
    for (const auto& candidate : candidates) {
      Entry& entry = entries_.at(candidate.id);
      if (candidate.held >= caps_.perAccount) {
        // Heard at the exit: one of its own account's idle connections makes way.
        if (!evictFor(entry.account, now, steps, true)) continue;
      } else if (idleCount >= caps_.places && !(candidate.held == 0 && evictFor(entry.account, now, steps))) {
        // With the idle places full, only an account holding nothing may have another's connection
        // evicted. The eviction is tried last in the condition because it marks its victim at
        // once.
        continue;
      }
      accounts_[entry.account].waiting.pop_front();
      place(candidate.id, entry, now, steps);
      placed = true;
      break;
    }
  }
}

// Drops an account's state only when nothing is waiting, queued or being asked, so accounts_ does
// not grow with each account ever seen. References to the state must not be used afterwards.
void Admission::forget(uid_t account) {
  auto it = accounts_.find(account);
  if (it == accounts_.end() || !it->second.waiting.empty() || !it->second.checks.empty() || it->second.asking > 0)
    return;
  accounts_.erase(it);
}

}  // namespace helper
