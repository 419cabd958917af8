#pragma once
// Who of the helper's peers is served, and when: the places, each account's
// share, the peers that wait, which connection gives up its place, how many
// authority checks an account may have running, and when the exit may come.
// A state machine driven by the events its owner reports, each with the
// time; it holds no socket, starts no thread and never reads a clock.
//
// - Peers count as their account (AccountMap); ids name them.
// - An account holds at most `perAccount` connections: idle, with a request
//   in hand (waiting for its check, at the authority, or running), or gone
//   while its check still runs. Beyond that its peers wait, at most
//   `waitingPerAccount` of them, accepted but unread; the rest are closed at
//   once, so what one account costs is bounded.
// - At most `places` connections are held idle. A connection with a request
//   in hand holds no such place: requests at the authority never keep
//   another account out, and are never made to give up their connection.
// - When every place is held and a peer of an account holding nothing comes
//   or waits, the idle connection of the account holding most that has
//   worked least recently gives up its place; one placed less than
//   `settling` ago keeps it (the peer's first request is still on its way),
//   and so does one whose peer's first call is on its way (between the
//   socket and its check, however slow the machine); the owner is asked to
//   tick() once either may have changed. Each connection has that one turn:
//   once a call of its peer has ended, or while the peer has sent only part
//   of a message, it is spared no more.
// - Free places go to waiting peers of the accounts holding least, the one
//   waiting longest first among equals.
// - An account has at most `checksPerAccount` checks at the authority; its
//   further requests wait for one of them to end, holding nothing of any
//   other account's.
// - The exit: when its time comes while peers wait, those peers are heard
//   first: each gets a place within the caps, an idle connection of its
//   account giving up its own if need be (the exit would close it), and may
//   stay until it closes or has been idle for `heardWithin` with no first
//   call on its way; newcomers are taken meanwhile as ever. Requests in hand
//   hold the exit off; the owner asks again when the last has ended, and
//   when a connection closes.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace helper {

class Admission {
 public:
  using Clock = std::chrono::steady_clock;
  using Id = uint64_t;

  struct Caps {
    size_t places = 16;
    size_t perAccount = 4;
    size_t waitingPerAccount = 16;
    size_t checksPerAccount = 2;
    Clock::duration heardWithin = std::chrono::seconds(30);
    // How long a connection just given a place keeps it whatever comes, so
    // that the request its peer wrote with its connect is read.
    Clock::duration settling = std::chrono::seconds(1);
  };

  // What the owner does after an event: close these (waiting peers dropped,
  // or connections that give up their place), take these waiting peers in,
  // and start these checks.
  struct Steps {
    std::vector<Id> close;
    std::vector<Id> take;
    std::vector<Id> ask;
    // When to tick() next: a place may be made then.
    std::optional<Clock::time_point> again;
  };

  enum class Arrival { taken, waits, closed };

  // Whether the first call of a placed connection's peer is still on its
  // way; asked while choosing who gives up a place.
  using FirstCallPending = std::function<bool(Id)>;

  explicit Admission(Caps caps, FirstCallPending firstCallPending = {})
      : caps_(caps), firstCallPending_(std::move(firstCallPending)) {}

  // A peer of `account` came in.
  Arrival arrived(Id id, uid_t account, Clock::time_point now, Steps& steps);
  // Its connection, or the socket of a waiting peer, is gone.
  void closed(Id id, Clock::time_point now, Steps& steps);
  // A request of the connection needs the authority. False when the
  // connection is leaving (its request must not run); otherwise its check
  // starts when `id` comes in an `ask`.
  bool wantsCheck(Id id, Clock::time_point now, Steps& steps);
  // The check of `id` ended; a yes leaves the connection at work until
  // workEnded().
  void checkAnswered(Id id, bool yes, Clock::time_point now, Steps& steps);
  // Work let through without a check of its own (the check was its large
  // message's) starts, and work ends.
  void workStarted(Id id);
  void workEnded(Id id, Clock::time_point now, Steps& steps);
  // The time a Steps asked for came.
  void tick(Clock::time_point now, Steps& steps);

  // The exit time came (no request in hand): nothing when the helper may
  // exit now, else when to ask again.
  std::optional<Clock::time_point> exitDue(Clock::time_point now, Steps& steps);
  bool exiting() const { return exiting_; }

  // What it holds, for logs and tests.
  size_t idle() const;
  size_t held(uid_t account) const;
  size_t waiting(uid_t account) const;
  size_t waiting() const;
  size_t asking(uid_t account) const;
  bool inHand() const;
  bool isPlaced(Id id) const;
  bool isWaiting(Id id) const;

 private:
  enum class Check { none, queued, asking };
  struct Entry {
    uid_t account = 0;
    bool placed = false;
    bool open = true;
    bool leaving = false;  // told to give up its place
    Check check = Check::none;
    bool working = false;
    bool heard = false;  // placed at the exit, having waited
    Clock::time_point lastWork;
    Clock::time_point placedAt;
    uint64_t order = 0;
  };
  struct Account {
    size_t asking = 0;  // checks at the authority
    std::deque<Id> waiting;
    std::deque<Id> checks;  // requests waiting for a check of their own
  };

  static bool inHand(const Entry& e) { return e.check != Check::none || e.working; }
  static bool idle(const Entry& e) { return e.placed && e.open && !e.leaving && !inHand(e); }
  // Placed and counting: idle, or with a request in hand.
  static bool holds(const Entry& e) { return e.placed && (inHand(e) || (e.open && !e.leaving)); }
  void place(Id id, Entry& e, Clock::time_point now, Steps& steps);
  // Drops what no longer counts: a placed entry that is gone with nothing in hand.
  void settle(Id id);
  // Makes a place for an account holding nothing (or, `own`, one of its
  // own); false when no idle connection can give one up.
  bool evictFor(uid_t account, Clock::time_point now, Steps& steps, bool own = false);
  void nextChecks(uid_t account, Steps& steps);
  void fill(Clock::time_point now, Steps& steps);
  void forget(uid_t account);
  bool firstCallPending(Id id) const { return firstCallPending_ && firstCallPending_(id); }

  Caps caps_;
  FirstCallPending firstCallPending_;
  uint64_t order_ = 0;
  std::map<Id, Entry> entries_;
  std::map<uid_t, Account> accounts_;
  bool exiting_ = false;
  std::set<Id> toHear_;  // waited when the exit time came
};

}  // namespace helper
