// Firefox's checked traces removed from a profile with its real layouts.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "privacy/privacy_service.h"
#include "privacy/trace_key.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyService;
using namespace privacytest;
using Strings = std::vector<std::string>;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class FirefoxCleanerTest : public CleanerTest {
 protected:
  void SetUp() override {
    CleanerTest::SetUp();
    buildFirefox();
    publish(kFirefox);
  }

  fs::path places() const { return firefoxProfile() / "places.sqlite"; }
  fs::path logins() const { return firefoxProfile() / "logins.json"; }
  fs::path sites() const { return firefoxProfile() / "storage/default"; }

  void expectStoresWhole() {
    for (const char* store : {"places.sqlite", "cookies.sqlite", "formhistory.sqlite"})
      EXPECT_EQ(integrity(firefoxProfile() / store), "ok") << store;
  }
};

TEST_F(FirefoxCleanerTest, CheckedEntriesLeaveTheirStoresAndTheTree) {
  checkEntry(kFirefox, Kind::Visit, "100");
  checkEntry(kFirefox, Kind::Download, "20");
  checkEntry(kFirefox, Kind::KeyWord, "30");
  checkEntry(kFirefox, Kind::Cookie, "40");
  checkEntry(kFirefox, Kind::Auto, privacy::compositeKey({"17", "17"}));
  checkEntry(kFirefox, Kind::Login, "1");
  checkEntry(kFirefox, Kind::DownloadFile, (home() / "Downloads/firefox one.bin").string());
  checkEntry(kFirefox, Kind::LocalStore, "https+++a.example");

  const auto result = PrivacyService::cleanFirefox(kFirefox);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 6 * 512 + 700 + 1000, .count = 8}));

  EXPECT_EQ(column(places(), "select id from moz_historyvisits order by id"), (Strings{"101", "102"}));
  // The download's state went with it; the other downloads and notes stay.
  EXPECT_EQ(column(places(), "select id from moz_annos order by id"), (Strings{"22", "23"}));
  EXPECT_EQ(column(places(), "select id from moz_keywords"), (Strings{"31"}));
  EXPECT_EQ(column(firefoxProfile() / "cookies.sqlite", "select id from moz_cookies"), (Strings{"41"}));
  EXPECT_EQ(column(firefoxProfile() / "formhistory.sqlite", "select id from moz_formhistory"), (Strings{"18"}));
  expectStoresWhole();
  EXPECT_FALSE(fs::exists(home() / "Downloads/firefox one.bin"));
  EXPECT_FALSE(fs::exists(sites() / "https+++a.example"));
  EXPECT_TRUE(fs::exists(sites() / "https+++b.example/ls/data.sqlite"));

  // The login file keeps every other login and member, in its order, and its mode.
  EXPECT_EQ(readAll(logins()),
            R"({"nextId":4,"logins":[{"hostname":"https://no-id.example"},)"
            R"({"id":3,"formSubmitURL":"https://c.example/","encryptedPassword":"ENC-PASS"}],"version":3})");
  EXPECT_EQ(modeOf(logins()), 0600u);

  EXPECT_EQ(keys(kindNode(kFirefox, Kind::Visit)->children), (Strings{"101", "102"}));
  EXPECT_EQ(keys(kindNode(kFirefox, Kind::Login)->children), (Strings{"3"}));
  EXPECT_EQ(kindNode(kFirefox, Kind::Login)->children[0]->findex, 0);
  EXPECT_EQ(category(kFirefox).state, 0);
}

TEST_F(FirefoxCleanerTest, WholeKindsTakeOnlyWhatTheirKindIs) {
  for (Kind kind : {Kind::Download, Kind::Login, Kind::Auto, Kind::LocalStore}) checkKind(kFirefox, kind);

  const auto result = PrivacyService::cleanFirefox(kFirefox);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 2 * 512 + 2 * 512 + 2 * 512 + 1400, .count = 8}));
  // Only the download annotations (where each went and its state): page and
  // bookmark annotations stay.
  EXPECT_EQ(column(places(), "select id from moz_annos order by id"), (Strings{"22"}));
  EXPECT_EQ(column(places(), "select count(*) from moz_historyvisits"), (Strings{"3"}));
  EXPECT_EQ(column(firefoxProfile() / "formhistory.sqlite", "select count(*) from moz_formhistory"), (Strings{"0"}));
  expectStoresWhole();
  EXPECT_TRUE(fs::exists(home() / "Downloads/firefox one.bin"));  // the files are a kind of their own
  EXPECT_EQ(readAll(logins()), R"({"nextId":4,"logins":[],"version":3})");
  EXPECT_TRUE(fs::is_empty(sites()));
  for (Kind kind : {Kind::Download, Kind::Login, Kind::Auto, Kind::LocalStore}) {
    EXPECT_TRUE(kindNode(kFirefox, kind)->children.empty());
    EXPECT_EQ(kindNode(kFirefox, kind)->checked, 0);
  }
}

TEST_F(FirefoxCleanerTest, ALoginsFileThatIsNotOneIsLeftAlone) {
  const char* contents[] = {"{\"logins\":[{\"id\":1", R"({"nextId":4})", R"({"logins":{"id":1}})", "[1, 2]"};
  for (const char* content : contents) {
    SCOPED_TRACE(content);
    std::ofstream(logins(), std::ios::trunc) << content;
    checkEntry(kFirefox, Kind::Login, "1");
    EXPECT_EQ(PrivacyService::cleanFirefox(kFirefox), (PrivacyService::CleanResult{.failed = 1}));
    EXPECT_EQ(readAll(logins()), content);
    EXPECT_EQ(keys(kindNode(kFirefox, Kind::Login)->children), (Strings{"1", "3"}));
  }
}

// Lets writes run past `bytes` fail with EFBIG for the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(FirefoxCleanerTest, ALoginsWriteFailingMidwayLeavesTheFileAsItWas) {
  // A login large enough that its rewrite cannot be written whole.
  std::string big = readAll(logins());
  big.replace(big.find("ENC-PASS"), 8, std::string(8192, 'P'));
  std::ofstream(logins(), std::ios::trunc) << big;
  checkEntry(kFirefox, Kind::Login, "3");

  std::optional<PrivacyService::CleanResult> result;
  {
    FileSizeLimit limit(4096);
    result = PrivacyService::cleanFirefox(kFirefox);
  }
  EXPECT_EQ(result, (PrivacyService::CleanResult{.failed = 1}));
  EXPECT_EQ(readAll(logins()), big);
  EXPECT_TRUE(nlohmann::json::accept(readAll(logins())));
  EXPECT_EQ(modeOf(logins()), 0600u);
  for (const auto& entry : fs::directory_iterator(firefoxProfile()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("logins.json.")) << "left " << entry.path();
  EXPECT_EQ(kindNode(kFirefox, Kind::Login)->children.size(), 2u);
}

TEST_F(FirefoxCleanerTest, EntriesAlreadyGoneLeaveWithoutCredit) {
  execute(places(), "delete from moz_historyvisits where id = 100;");
  std::ofstream(logins(), std::ios::trunc) << R"({"logins":[{"id":3}]})";
  checkEntry(kFirefox, Kind::Visit, "100");
  checkEntry(kFirefox, Kind::Login, "1");
  EXPECT_EQ(PrivacyService::cleanFirefox(kFirefox), PrivacyService::CleanResult{});
  EXPECT_EQ(readAll(logins()), R"({"logins":[{"id":3}]})");  // nothing to write back
  EXPECT_EQ(keys(kindNode(kFirefox, Kind::Visit)->children), (Strings{"101", "102"}));
  EXPECT_EQ(keys(kindNode(kFirefox, Kind::Login)->children), (Strings{"3"}));
}

TEST_F(FirefoxCleanerTest, WithoutAProfileNothingOfFirefoxIsTouched) {
  checkKind(kFirefox, Kind::Visit);
  checkKind(kFirefox, Kind::DownloadFile);
  checkKind(kFirefox, Kind::Login);
  // The profile went away since the scan, and the locations were looked up again.
  fs::rename(firefoxProfile(), firefoxRoot() / "moved-away");
  fs::remove(firefoxRoot() / "profiles.ini");
  PrivacyService::resetStorePathsForTesting();
  freezeFixtures();

  const auto result = PrivacyService::cleanFirefox(kFirefox);
  EXPECT_EQ(result, (PrivacyService::CleanResult{.failed = 3 + 1 + 2}));
  EXPECT_TRUE(fs::exists(home() / "Downloads/firefox one.bin"));
}

}  // namespace
