// The helper's admission as a table of cases on a clock the test moves: who
// gets a place, who waits, who gives one up, whose check runs, and when the
// exit may come.
#include "helper/admission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

#include "helper/account_map.h"

using helper::Admission;
using namespace std::chrono_literals;

namespace {

using Arrival = Admission::Arrival;
using Ids = std::vector<Admission::Id>;

// An admission and a clock; each event's steps kept for the next check.
struct Door {
  explicit Door(Admission::Caps caps)
      : admission(caps, [this](Admission::Id id) { return pending.count(id) > 0; }), caps(caps) {}
  Arrival arrive(Admission::Id id, uid_t account) {
    steps = {};
    auto arrival = admission.arrived(id, account, now, steps);
    closeLeaving();
    return arrival;
  }
  void close(Admission::Id id) {
    steps = {};
    admission.closed(id, now, steps);
  }
  bool check(Admission::Id id) {
    steps = {};
    return admission.wantsCheck(id, now, steps);
  }
  void answer(Admission::Id id, bool yes) {
    steps = {};
    admission.checkAnswered(id, yes, now, steps);
  }
  void endWork(Admission::Id id) {
    steps = {};
    admission.workEnded(id, now, steps);
  }
  std::optional<Admission::Clock::time_point> exitDue() {
    steps = {};
    return admission.exitDue(now, steps);
  }
  // What the owner does with connections told to give up their place.
  void closeLeaving() {
    auto leaving = steps.close;
    for (auto id : leaving) {
      evicted.insert(id);
      Admission::Steps more;
      admission.closed(id, now, more);
      steps.take.insert(steps.take.end(), more.take.begin(), more.take.end());
    }
  }

  Admission admission;
  Admission::Caps caps;
  Admission::Clock::time_point now{};
  Admission::Steps steps;
  std::set<Admission::Id> evicted;
  std::set<Admission::Id> pending;  // peers whose first call is on its way
};

Admission::Caps caps(size_t places, size_t perAccount, size_t waiting, size_t checks = 2) {
  Admission::Caps c;
  c.places = places;
  c.perAccount = perAccount;
  c.waitingPerAccount = waiting;
  c.checksPerAccount = checks;
  c.heardWithin = 2s;
  c.settling = 0s;
  return c;
}

}  // namespace

// Places, shares and the waiting line, case by case.
TEST(Admission, PlacesSharesAndWaiting) {
  {
    SCOPED_TRACE("an account beyond its share waits, beyond its waiting peers is closed");
    Door d(caps(3, 2, 2));
    EXPECT_EQ(d.arrive(1, 100), Arrival::taken);
    EXPECT_EQ(d.arrive(2, 100), Arrival::taken);
    EXPECT_EQ(d.arrive(3, 100), Arrival::waits);
    EXPECT_EQ(d.arrive(4, 100), Arrival::waits);
    EXPECT_EQ(d.arrive(5, 100), Arrival::closed);
    EXPECT_EQ(d.arrive(6, 200), Arrival::taken) << "another account's is taken";
    d.close(1);
    EXPECT_EQ(d.steps.take, Ids{3}) << "its own waiting peer, the longest waiting";
  }
  {
    SCOPED_TRACE("free places go to the account holding least");
    Door d(caps(2, 2, 4));
    d.arrive(1, 100);
    d.arrive(2, 100);
    EXPECT_EQ(d.arrive(3, 100), Arrival::waits);
    EXPECT_EQ(d.arrive(4, 200), Arrival::taken) << "holds none: a place is made";
    EXPECT_EQ(d.evicted.size(), 1u);
    EXPECT_EQ(d.arrive(5, 200), Arrival::waits);
    d.close(4);
    EXPECT_EQ(d.steps.take, Ids{5}) << "account 200 holds none now, 100 holds one";
  }
  {
    SCOPED_TRACE("the idle connection of the account holding most, worked least recently, makes way");
    Door d(caps(3, 3, 4));
    d.arrive(1, 100);
    d.arrive(2, 100);
    d.arrive(3, 200);
    d.now += 1s;
    ASSERT_TRUE(d.check(1));
    d.answer(1, true);
    d.endWork(1);
    EXPECT_EQ(d.arrive(4, 300), Arrival::taken);
    EXPECT_EQ(d.evicted, (std::set<Admission::Id>{2}));
    EXPECT_FALSE(d.check(2)) << "a connection leaving runs nothing";
  }
  {
    SCOPED_TRACE("a connection just placed keeps its place until it has settled");
    auto settling = caps(1, 2, 4);
    settling.settling = 1s;
    Door d(settling);
    d.arrive(1, 100);
    EXPECT_EQ(d.arrive(2, 200), Arrival::waits);
    ASSERT_TRUE(d.steps.again);
    EXPECT_EQ(*d.steps.again, d.now + 1s);
    d.now += 1s;
    d.steps = {};
    d.admission.tick(d.now, d.steps);
    d.closeLeaving();
    EXPECT_EQ(d.evicted, (std::set<Admission::Id>{1}));
    EXPECT_EQ(d.steps.take, Ids{2});
  }
  {
    SCOPED_TRACE("a connection whose peer's first call is on its way keeps its place, however long that takes");
    auto settling = caps(1, 2, 4);
    settling.settling = 1s;
    Door d(settling);
    d.arrive(1, 100);
    d.pending.insert(1);
    d.now += 10s;
    EXPECT_EQ(d.arrive(2, 200), Arrival::waits);
    EXPECT_TRUE(d.evicted.empty());
    ASSERT_TRUE(d.steps.again) << "looked at again, in case what it sent makes no place";
    EXPECT_GT(*d.steps.again, d.now);
    ASSERT_TRUE(d.check(1));
    EXPECT_EQ(d.steps.take, Ids{2}) << "its request in hand, the place is free";
    EXPECT_TRUE(d.evicted.empty());
  }
  {
    SCOPED_TRACE("once its first call is over and it is idle, it makes way");
    Door d(caps(1, 2, 4));
    d.arrive(1, 100);
    d.pending.insert(1);
    EXPECT_EQ(d.arrive(2, 200), Arrival::waits);
    d.pending.clear();
    d.now = *d.steps.again;
    d.steps = {};
    d.admission.tick(d.now, d.steps);
    d.closeLeaving();
    EXPECT_EQ(d.evicted, (std::set<Admission::Id>{1}));
    EXPECT_EQ(d.steps.take, Ids{2});
  }
  {
    SCOPED_TRACE("a request in hand holds no idle place");
    Door d(caps(2, 4, 4));
    d.arrive(1, 100);
    d.arrive(2, 100);
    ASSERT_TRUE(d.check(1));
    ASSERT_TRUE(d.check(2));
    EXPECT_EQ(d.arrive(3, 200), Arrival::taken);
    EXPECT_EQ(d.arrive(4, 300), Arrival::taken);
    EXPECT_TRUE(d.evicted.empty());
  }
  {
    SCOPED_TRACE("a check running after its connection closed still counts as its account's");
    Door d(caps(4, 2, 4));
    d.arrive(1, 100);
    d.arrive(2, 100);
    ASSERT_TRUE(d.check(1));
    ASSERT_TRUE(d.check(2));
    d.close(1);
    d.close(2);
    EXPECT_EQ(d.arrive(3, 100), Arrival::waits);
    d.answer(1, false);
    EXPECT_EQ(d.steps.take, Ids{3});
  }
}

// A few checks per account at the authority; the rest wait their turn and
// keep no one else from theirs.
TEST(Admission, ChecksPerAccount) {
  Door d(caps(16, 4, 4, 2));
  for (Admission::Id id = 1; id <= 4; ++id) d.arrive(id, 100);
  std::vector<Admission::Id> asked;
  for (Admission::Id id = 1; id <= 4; ++id) {
    ASSERT_TRUE(d.check(id));
    asked.insert(asked.end(), d.steps.ask.begin(), d.steps.ask.end());
  }
  EXPECT_EQ(asked, (Ids{1, 2}));
  EXPECT_EQ(d.admission.asking(100), 2u);
  d.arrive(5, 200);
  ASSERT_TRUE(d.check(5));
  EXPECT_EQ(d.steps.ask, Ids{5}) << "another account's check starts at once";
  d.answer(2, false);
  EXPECT_EQ(d.steps.ask, Ids{3});
  d.close(4);
  d.answer(1, true);
  EXPECT_EQ(d.steps.ask, Ids{4}) << "a closed one still gets its turn; its owner answers it at once";
}

// 16 and 32 accounts keep idle connections and connect again whenever one
// is closed, while one request waits at the authority: every newcomer of an
// account holding none is taken at once, no connection with a request in
// hand ever gives up its place, and the held request runs when the
// authority says yes.
TEST(Admission, ManyAccountsNeverEvictARequestInHand) {
  for (const uid_t accounts : {16u, 32u}) {
    SCOPED_TRACE(std::to_string(accounts) + " accounts");
    Door d(caps(16, 4, 16));
    Admission::Id next = 1;
    ASSERT_EQ(d.arrive(next, 0), Arrival::taken);
    const Admission::Id held = next++;
    ASSERT_TRUE(d.check(held));
    ASSERT_EQ(d.steps.ask, Ids{held});
    const Admission::Id working = next++;
    ASSERT_EQ(d.arrive(working, 0), Arrival::taken);
    ASSERT_TRUE(d.check(working));
    d.answer(working, true);
    size_t newcomers = 0;
    for (int round = 0; round < 50; ++round) {
      for (uid_t account = 1; account <= accounts; ++account) {
        d.now += 1ms;
        const bool holdsNone = d.admission.held(account) == 0;
        const auto arrival = d.arrive(next++, account);
        if (holdsNone) {
          ++newcomers;
          EXPECT_EQ(arrival, Arrival::taken) << "account " << account << " round " << round;
        }
        EXPECT_LE(d.admission.idle(), 16u);
        EXPECT_LE(d.admission.held(account), 4u);
      }
    }
    EXPECT_GE(newcomers, static_cast<size_t>(accounts));
    // Beyond the places, accounts take them from one another over and over.
    if (accounts > 16) {
      EXPECT_GT(d.evicted.size(), static_cast<size_t>(accounts));
    }
    EXPECT_EQ(d.evicted.count(held), 0u);
    EXPECT_EQ(d.evicted.count(working), 0u);
    EXPECT_TRUE(d.admission.isPlaced(held));
    d.answer(held, true);
    EXPECT_TRUE(d.admission.isPlaced(held)) << "its request runs";
  }
}

// 32 accounts with 4 connections each, every one with a request and then
// closed while its check is held: another account is taken and its check
// asked at once; no account has more than its checks at the authority.
TEST(Admission, HeldChecksOfManyAccountsKeepNoOneOut) {
  Door d(caps(6, 3, 16, 2));
  Admission::Id next = 1;
  for (uid_t account = 1; account <= 32; ++account) {
    for (int i = 0; i < 4; ++i) {
      const Admission::Id id = next++;
      if (d.arrive(id, account) != Arrival::taken) continue;
      ASSERT_TRUE(d.check(id));
      d.close(id);
    }
    EXPECT_LE(d.admission.asking(account), 2u);
    EXPECT_LE(d.admission.held(account), 3u);
  }
  const Admission::Id good = next++;
  EXPECT_EQ(d.arrive(good, 1000), Arrival::taken);
  ASSERT_TRUE(d.check(good));
  EXPECT_EQ(d.steps.ask, Ids{good});
}

// The exit time comes while one account holds 3 idle places and 16 peers
// with a request written wait: they are heard within the caps, others are
// taken meanwhile, and the exit comes once the heard ones have had their
// time.
TEST(Admission, TheExitHearsWaitingPeersWithinTheCaps) {
  Door d(caps(6, 3, 16, 2));
  Admission::Id next = 1;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(d.arrive(next++, 100), Arrival::taken);
  Ids waiting;
  for (int i = 0; i < 16; ++i) {
    waiting.push_back(next);
    ASSERT_EQ(d.arrive(next++, 100), Arrival::waits);
  }
  auto again = d.exitDue();
  ASSERT_TRUE(again) << "peers wait: they are heard first";
  d.closeLeaving();
  EXPECT_EQ(d.evicted, (std::set<Admission::Id>{1, 2, 3})) << "its idle connections make way";
  EXPECT_EQ(d.steps.take, (Ids{waiting[0], waiting[1], waiting[2]}));
  EXPECT_EQ(d.admission.held(100), 3u);
  // The heard bring their requests; their checks are held.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(d.check(waiting[i]));
  EXPECT_EQ(d.admission.asking(100), 2u);
  EXPECT_EQ(d.arrive(next++, 200), Arrival::taken) << "a newcomer is taken meanwhile";
  EXPECT_EQ(d.admission.held(100), 3u) << "never beyond its share";
  EXPECT_EQ(d.admission.waiting(100), 13u);
  // The rest are heard as requests end.
  for (size_t i = 0; i < waiting.size(); ++i) {
    d.now += 10ms;
    d.answer(waiting[i], true);
    d.endWork(waiting[i]);
    d.close(waiting[i]);
    for (auto id : d.steps.take) ASSERT_TRUE(d.check(id));
    EXPECT_LE(d.admission.held(100), 3u);
  }
  EXPECT_EQ(d.admission.waiting(), 0u);
  EXPECT_FALSE(d.exitDue()) << "every heard peer brought its request";
}

TEST(Admission, TheExitWaitsForAHeardPeerUntilItsTimeIsUpOrItsRequestIsIn) {
  {
    Door d(caps(2, 2, 4));
    d.arrive(1, 100);
    EXPECT_FALSE(d.exitDue()) << "nobody waits";
  }
  Door d(caps(1, 1, 4));
  d.arrive(1, 100);
  d.arrive(2, 100);
  auto again = d.exitDue();
  ASSERT_TRUE(again);
  d.closeLeaving();
  EXPECT_EQ(d.steps.take, Ids{2});
  EXPECT_EQ(*d.exitDue(), d.now + 2s) << "the heard peer has its time to bring a request";
  d.now += 2s;
  d.pending.insert(2);
  auto late = d.exitDue();
  ASSERT_TRUE(late) << "its request is on its way: however slow the machine, it is heard";
  EXPECT_GT(*late, d.now);
  d.pending.clear();
  EXPECT_FALSE(d.exitDue());
}

// Subordinate ids count as the account that owns their range.
TEST(AccountMap, RangesOfTheSubuidFileCountAsTheirOwner) {
  auto lookup = [](const std::string& login) -> std::optional<uid_t> {
    if (login == "ada") return 1000;
    return std::nullopt;
  };
  const auto map = helper::AccountMap::parse(
      "ada:100000:65536\n"
      "1001:165536:65536\n"
      "nobody-known:300000:10\n"  // unknown owner
      "ada:400000\n"              // too few fields
      "ada:400000:10:x\n"         // too many
      "ada:-5:10\n"
      "ada:500000:0\n"
      "ada:4294967290:100\n"  // past the last uid
      ":600000:10\n"
      "ada: 700000:10\n"
      "\n",
      lookup);
  EXPECT_EQ(map.ranges(), 2u);
  const struct {
    uid_t uid;
    uid_t account;
  } cases[] = {{100000, 1000}, {165535, 1000},   {165536, 1001},   {231071, 1001}, {231072, 231072},
               {99999, 99999}, {300005, 300005}, {400005, 400005}, {1000, 1000}};
  for (const auto& c : cases) EXPECT_EQ(map.accountOf(c.uid), c.account) << c.uid;
}
