#include "platform/services/analytics.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace {

namespace analytics = platform::analytics;

class AnalyticsLog : public ::testing::Test {
 protected:
  void SetUp() override { analytics::setLogFileForTesting(log_.string()); }
  void TearDown() override { analytics::setLogFileForTesting(""); }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  testsupport::TempDir dir_;
  std::filesystem::path log_ = dir_.path() / "data" / "sweepora" / "analytics.log";
};

TEST_F(AnalyticsLog, AppendsOneJsonLinePerEventInAPrivateFile) {
  ASSERT_TRUE(analytics::logEvent("ScanButtonEvent", {{"model", "X1"}, {"title", "Junk \"File\"\nScan"}}));
  ASSERT_TRUE(analytics::logEvent("BackButtonEvent", {{"title", std::string("bad \xff byte")}}));

  auto all = lines();
  ASSERT_EQ(all.size(), 2u);
  auto first = nlohmann::ordered_json::parse(all[0]);
  EXPECT_EQ(first["event"], "ScanButtonEvent");
  EXPECT_EQ(first["attributes"].dump(), R"({"model":"X1","title":"Junk \"File\"\nScan"})");
  EXPECT_FALSE(first["time"].get<std::string>().empty());
  EXPECT_EQ(nlohmann::json::parse(all[1])["attributes"]["title"], "bad \xEF\xBF\xBD byte");

  struct stat st {};
  ASSERT_EQ(::stat(log_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(log_.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(AnalyticsLog, RefusesALogThatIsASymlink) {
  auto target = dir_.writeFile("elsewhere.txt", "keep\n");
  std::filesystem::create_directories(log_.parent_path());
  std::filesystem::create_symlink(target, log_);

  EXPECT_FALSE(analytics::logEvent("MenuButtonEvent", {}));
  std::ifstream in(target);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "keep\n");
}

TEST_F(AnalyticsLog, ConcurrentEventsStayWholeLines) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i)
        analytics::logEvent("SearchEvent", {{"title", std::string(200, static_cast<char>('a' + t))}});
    });
  }
  for (auto& th : threads) th.join();
  auto all = lines();
  ASSERT_EQ(all.size(), 200u);
  for (const auto& line : all) EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
}

TEST(AnalyticsLogPath, DataFolderFromXdgOrHome) {
  testsupport::FakeSystem system;
  const char* old = std::getenv("XDG_DATA_HOME");
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;

  ::setenv("XDG_DATA_HOME", (system.dir().path() / "xdg").c_str(), 1);
  EXPECT_EQ(analytics::logFilePath(), (system.dir().path() / "xdg" / "sweepora" / "analytics.log").string());
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  EXPECT_EQ(analytics::logFilePath(), (system.home() / ".local/share/sweepora/analytics.log").string());
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(analytics::logFilePath(), (system.home() / ".local/share/sweepora/analytics.log").string());

  if (saved) ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
}

}  // namespace
