// The crash handler, in a child process: the report names the signal and
// holds a stack, and the process still dies of the signal it got.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/services/crash_reporter.h"
#include "support/temp_dir.h"

namespace {

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CrashReporter, WritesTheSignalAndStackThenDiesOfTheSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this test again from the start: it takes the parent's
  // report path from the environment instead of making a folder of its own.
  constexpr const char* kVariable = "SWEEPORA_CRASH_TEST_REPORT";
  std::optional<testsupport::TempDir> dir;
  std::filesystem::path report;
  if (const char* inherited = std::getenv(kVariable)) {
    report = inherited;
  } else {
    dir.emplace();
    report = dir->path() / "data" / "crash.log";
    ::setenv(kVariable, report.c_str(), 1);
  }
  for (int signal : {SIGSEGV, SIGABRT}) {
    EXPECT_EXIT(
        {
          if (!platform::installCrashReporter(report.string())) std::_Exit(3);
          std::raise(signal);
          std::_Exit(4);
        },
        ::testing::KilledBySignal(signal), "")
        << signal;
    const std::string text = readAll(report);
    EXPECT_NE(text.find("Sweepora crashed: signal " + std::to_string(signal) + " at "), std::string::npos) << text;
    size_t frames = 0;
    for (size_t at = text.find(")[0x"); at != std::string::npos; at = text.find(")[0x", at + 1)) ++frames;
    EXPECT_GE(frames, 3u) << "no stack in:\n" << text;
  }
  EXPECT_EQ(std::filesystem::status(report).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ::unsetenv(kVariable);
}

}  // namespace
