#include "platform/core/log_util.h"

#include <gtest/gtest.h>

#include <string>

using platform::LogType;
using platform::LogUtil;

namespace {

std::string printed(const std::function<void()>& call) {
  testing::internal::CaptureStdout();
  call();
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(LogUtil, LineIsFileLessExtensionThenMethodLineAndMessage) {
  struct Case {
    const char* name;
    const char* fileName;
    const char* message;
    const char* line;
  } cases[] = {
      {"path", "/src/cleaning/XPCUtil.cpp", "XPCService error: gone", "XPCUtil.installHelper[42]:XPCService error: gone\n"},
      {"no slash", "XPCUtil.cpp", "m", "XPCUtil.installHelper[42]:m\n"},
      {"no extension letters", "/a/notes.txt", "m", "notes.txtinstallHelper[42]:m\n"},
      {"every occurrence removed", "/a/cppcheck.cpp", "m", "check.installHelper[42]:m\n"},
      {"empty message", "/a/x.cpp", "", "x.installHelper[42]:\n"},
      {"percent kept", "/a/x.cpp", "100% %s done", "x.installHelper[42]:100% %s done\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(printed([&] { LogUtil::log(c.message, c.fileName, "installHelper", 42); }), c.line) << c.name;
}

TEST(LogUtil, AnyValueWithATextFormPrints) {
  EXPECT_EQ(printed([] { LogUtil::log(7, "f.cpp", "m", 1); }), "f.m[1]:7\n");
  EXPECT_EQ(printed([] { LogUtil::log(true, "f.cpp", "m", 1); }), "f.m[1]:true\n");
  EXPECT_EQ(printed([] { LogUtil::log(std::string("s"), "f.cpp", "m", 1); }), "f.m[1]:s\n");
}

TEST(LogUtil, DebugAndInfoPrintWhatLogPrints) {
  auto expected = printed([] { LogUtil::log("same", "/x/y.cpp", "op", 9); });
  EXPECT_EQ(printed([] { LogUtil::debug("same", "/x/y.cpp", "op", 9); }), expected);
  EXPECT_EQ(printed([] { LogUtil::info("same", "/x/y.cpp", "op", 9); }), expected);
}

TEST(LogUtil, OsLogPrintsTheMessageAsItIsThroughTheSamePath) {
  // Its own source location; error and fault share one call with debug's text.
  auto lineWithoutNumber = [](std::string line) { return line.erase(line.find('['), line.find(']') - line.find('[')); };
  auto debug = printed([] { LogUtil::os_log("value %d of %s", nullptr, LogType::debug, 5, "x"); });
  EXPECT_EQ(debug.rfind("log_util.os_log[", 0), 0u) << debug;
  EXPECT_NE(debug.find("]:value %d of %s\n"), std::string::npos) << "directives stay, arguments unused";
  for (auto type : {LogType::info, LogType::error, LogType::fault})
    EXPECT_EQ(lineWithoutNumber(printed([&] { LogUtil::os_log("value %d of %s", nullptr, type); })),
              lineWithoutNumber(debug));
  EXPECT_EQ(printed([] { LogUtil::os_log("m", nullptr, LogType::error); }),
            printed([] { LogUtil::os_log("m", nullptr, LogType::fault); }));
  EXPECT_EQ(printed([] { LogUtil::os_log("m"); }), printed([] { LogUtil::os_log("m", nullptr, LogType::debug); }));
}

namespace {

TEST(LogUtil, SourcePathsAreNamedFromTheRepository) {
  // This test's own path tells where the repository lies in this build.
  const std::string self = __FILE__;
  const std::string root = self.substr(0, self.size() - std::string("tests/platform/core/log_util_test.cpp").size());
  const struct {
    std::string file;
    const char* expected;
  } cases[] = {
      {root + "src/metrics/battery_info.cpp", "src/metrics/battery_info.cpp"},
      {"../src/metrics/battery_info.cpp", "src/metrics/battery_info.cpp"},
      {"./../src/a.cpp", "src/a.cpp"},
      {"src/a.cpp", "src/a.cpp"},
      {"battery_info.cpp", "battery_info.cpp"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::sourcePathInRepository(c.file), c.expected) << c.file;
  if (!root.empty() && root != "../") {
    EXPECT_EQ(platform::sourcePathInRepository("/elsewhere/x.cpp"), "/elsewhere/x.cpp");
  }
}

}  // namespace
