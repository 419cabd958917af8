// A test program for the test launcher's own test. LAUNCHER_SUBJECT says
// how it ends: "whole" runs its tests to the end, "failing" fails one,
// "mid-test" leaves with status 0 in the middle of its first test, "before"
// leaves with status 0 before any test runs, "signal" is killed in its first
// test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

std::string mode() {
  const char* text = std::getenv("LAUNCHER_SUBJECT");
  return text ? text : "";
}

}  // namespace

TEST(Subject, First) {
  if (mode() == "mid-test") ::_exit(0);
  if (mode() == "signal") std::raise(SIGKILL);
  EXPECT_NE(mode(), "failing");
}

TEST(Subject, Second) { SUCCEED(); }

int main(int argc, char** argv) {
  if (mode() == "before") ::_exit(0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
