#include "platform/core/notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Notification;
using platform::NotificationCenter;

TEST(NotificationCenterTest, DeliversByNameInOrderOnThePostingThread) {
  NotificationCenter center;
  std::vector<std::string> calls;
  auto a = center.addObserver("Sweeporachange", [&](const Notification& n) { calls.push_back("a:" + n.name); });
  center.addObserver("Sweeporachange", [&](const Notification&) { calls.push_back("b"); });
  center.addObserver("other", [&](const Notification&) { calls.push_back("other"); });
  EXPECT_NE(a, 0u);

  center.post("Sweeporachange");
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Sweeporachange", "b"}));

  calls.clear();
  center.removeObserver(a);
  center.removeObserver(a);  // unknown by now: ignored
  center.post("Sweeporachange");
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}

TEST(NotificationCenterTest, ObserversMayRemoveThemselvesAndOthersDuringAPost) {
  NotificationCenter center;
  std::vector<std::string> calls;
  NotificationCenter::Token first = 0, second = 0;
  first = center.addObserver("n", [&](const Notification&) {
    calls.push_back("first");
    center.removeObserver(first);
    center.removeObserver(second);
    center.addObserver("n", [&](const Notification&) { calls.push_back("late"); });
  });
  second = center.addObserver("n", [&](const Notification&) { calls.push_back("second"); });

  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));  // removed before its turn; added after the post began
  calls.clear();
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST(NotificationCenterTest, DefaultCenterIsOneInstance) {
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}

}  // namespace
