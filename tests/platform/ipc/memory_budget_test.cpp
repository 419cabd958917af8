// The byte allowance connections share: what each take gets, what shares
// give back, the cap on one large body, and which gives wake a waiter.
#include "platform/ipc/memory_budget.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ipc = platform::ipc;

TEST(MemoryBudget, ATakeGetsAllItAsksWhenItFitsBesideWhatOthersHold) {
  const struct Case {
    const char* name;
    size_t held;     // taken by another share first
    size_t asked;
    size_t counted;  // of them already held by the asker
    size_t granted;
  } cases[] = {
      {"fits", 40, 60, 0, 60},
      {"one byte too many", 40, 61, 0, 0},
      {"what the asker holds does not stand in its way", 40, 100, 40, 100},
      {"more than the allowance, when nothing else is held", 0, 150, 0, 150},
      {"more than the allowance beside anything else", 1, 150, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto budget = std::make_shared<ipc::MemoryBudget>(100);
    auto first = budget->tryTake(c.held);
    ASSERT_EQ(first.bytes(), c.held);
    auto share = budget->tryTake(c.asked, c.counted);
    EXPECT_EQ(share.bytes(), c.granted);
    EXPECT_EQ(budget->taken(), c.held + c.granted);
    first.reset();
    share.reset();
    EXPECT_EQ(budget->taken(), 0u) << "every share gives back what it took";
  }
}

TEST(MemoryBudget, SharesFollowTheirBytesAndTheReserveCapsOneLargeBody) {
  auto budget = std::make_shared<ipc::MemoryBudget>(100, 30);
  EXPECT_EQ(budget->largestShare(), 70u) << "what the reserve leaves one body";
  EXPECT_EQ(std::make_shared<ipc::MemoryBudget>(100, 500)->largestShare(), 0u) << "a reserve never exceeds it all";

  auto share = budget->emptyShare();
  share.add(50);  // bytes held already, counted now
  EXPECT_EQ(budget->taken(), 50u);
  {
    auto part = share.split(20);  // a message's part goes with its call
    EXPECT_EQ(part.bytes(), 20u);
    EXPECT_EQ(share.bytes(), 30u);
    EXPECT_EQ(budget->taken(), 50u) << "splitting moves bytes, it gives none back";
  }
  EXPECT_EQ(budget->taken(), 30u);
  share.give(100);
  EXPECT_EQ(share.bytes(), 0u) << "a share gives back at most what it has";
  EXPECT_EQ(budget->taken(), 0u);

  // Bytes charged past the allowance hold back every take until given back.
  budget->charge(150);
  EXPECT_EQ(budget->tryTake(1).bytes(), 0u);
  budget->give(150);
  EXPECT_EQ(budget->tryTake(1).bytes(), 1u);
}

TEST(MemoryBudget, AWaiterIsWokenOnlyByGivesThatLetItIn) {
  auto budget = std::make_shared<ipc::MemoryBudget>(100);
  auto held = budget->tryTake(90);
  int woken = 0;
  int wokenLarge = 0;
  const uint64_t waiter = budget->addWaiter(40, [&] { ++woken; });
  budget->addWaiter(150, [&] { ++wokenLarge; });  // more than the allowance: only an empty budget
  const struct Step {
    size_t give;
    int woken;
    int wokenLarge;
  } steps[] = {
      {10, 0, 0},  // 80 held: 40 more do not fit
      {20, 1, 0},  // 60 held: they do
      {10, 2, 0},  // every give that lets it in wakes it again
      {50, 3, 1},  // nothing held: the large one too
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.give);
    held.give(step.give);
    EXPECT_EQ(woken, step.woken);
    EXPECT_EQ(wokenLarge, step.wokenLarge);
  }
  budget->removeWaiter(waiter);
  budget->charge(10);
  budget->give(10);
  EXPECT_EQ(woken, 3) << "a removed waiter is not woken";
  EXPECT_EQ(wokenLarge, 2);
}
