// A client that shuts down its sending side right after its request can
// still read: the helper runs the request and its end reaches the client,
// once, before the helper closes. The test build's authority holds the
// request, where asked to, until the helper has surely read the client's
// end of sending.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "helper_process.h"

namespace fs = std::filesystem;
using helpertest::ClientProcess;
using helpertest::RunningHelper;
using helpertest::urlOf;
using helpertest::waitFor;
using namespace std::chrono_literals;

namespace {

class HalfClosingClients : public RunningHelper {};

}  // namespace

TEST_F(HalfClosingClients, GetOneFinalAnswerAndNothingRunsUnreported) {
  const struct Case {
    const char* name;
    bool held;  // at the authority until the helper has read the end of sending
  } cases[] = {
      {"answered at once", false},
      {"held by the authority", true},
  };
  const fs::path hold = dir_.path() / "authority-hold";
  const fs::path waiting = dir_.path() / "authority-waiting";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path victim = dir_.writeFile(std::string("victim ") + c.name, "x");
    if (c.held) dir_.writeFile(hold.filename().string());
    ClientProcess client(socket(), {"half-close", "1", urlOf(victim)});
    if (c.held) {
      ASSERT_TRUE(waitFor([&] { return fs::exists(waiting); }, 60s)) << "the request reached the authority";
      fs::remove(waiting);
      fs::remove(hold);
    }
    const auto run = client.wait();
    const auto finals = std::count_if(run.lines.begin(), run.lines.end(),
                                      [](const std::string& line) { return line.starts_with("finished\t"); });
    std::cout << "half-closing client, " << c.name << ": " << finals << " final answer(s), file "
              << (fs::exists(victim) ? "kept" : "removed") << std::endl;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"processed\t" + urlOf(victim) + "\t1", "finished\t1", "closed"}))
        << helper_->log();
    // Removed only with its report, which the client read.
    EXPECT_FALSE(fs::exists(victim));
  }
}
