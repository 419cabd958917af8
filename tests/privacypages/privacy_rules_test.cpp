// The Privacy rows' link rule with its cache, and how a Privacy clean's end
// is shown: plain values, no window.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "model/language_bundle.h"
#include "pages/modules/privacy/privacy_clean_end.h"
#include "pages/modules/privacy/privacy_link_rule.h"
#include "platform/fs/url.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using pages::LinkRule;
using CleanResult = privacy::PrivacyService::CleanResult;

model::FolderInfoPtr node(std::string name, std::string url) {
  return model::FolderInfo::make({.name = std::move(name), .url = platform::Url(std::move(url))});
}

TEST(PrivacyLinkRule, FirstCaseThatFitsDecides) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "saved page.html";
  std::ofstream(file) << "x";
  const fs::path link = dir.path() / "link";
  fs::create_symlink(dir.path() / "nowhere", link);  // dangling: the link itself is the trace
  const std::string fileURL = platform::Url::fileURLWithPath(file.string()).absoluteString();
  const std::string folderURL = platform::Url::fileURLWithPath(dir.path().string(), true).absoluteString();
  const std::string linkURL = platform::Url::fileURLWithPath(link.string()).absoluteString();
  const std::string missingURL = platform::Url::fileURLWithPath((dir.path() / "gone.bin").string()).absoluteString();

  struct Row {
    const char* what;
    model::FolderInfoPtr node;
    LinkRule expected;
  };
  const Row rows[] = {
      {"an existing file, even named like an address", node("https://a.example/", fileURL), {true, 1, file.string()}},
      {"an existing folder", node("Downloads", folderURL), {true, 1, dir.path().string()}},
      {"a link at the end, not followed", node("link", linkURL), {true, 1, link.string()}},
      {"a missing file with an address as name", node("https://b.example/x", missingURL),
       {true, 0, "https://b.example/x"}},
      {"an https address", node("a.example", "https://a.example/page"), {true, 0, "https://a.example/page"}},
      // Its path names a folder on this machine; it is an address all the same.
      {"an https address whose path exists here", node("x", "https://x/home"), {true, 0, "https://x/home"}},
      {"an http address as name", node("http://c.example/", "c.example"), {true, 0, "http://c.example/"}},
      {"an address without a host", node("https://", "https:///etc"), {}},
      {"httpx: is no web address", node("httpx://d.example/", "httpx://d.example/"), {}},
      {"a name that merely begins with http", node("http-cache", "file://"), {}},
      {"a kind node (file URL of an empty path)", node("Cookies", "file://"), {}},
      {"nothing", node("", ""), {}},
  };
  for (const Row& row : rows) EXPECT_EQ(pages::linkRuleOf(*row.node), row.expected) << row.what;
}

TEST(PrivacyLinkRule, CacheKeepsARowsRuleUntilCleared) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "f";
  std::ofstream(file) << "x";
  auto entry = node("f", platform::Url::fileURLWithPath(file.string()).absoluteString());
  pages::LinkRuleCache cache;
  EXPECT_EQ(cache.ruleOf(*entry).selectOpenFileKind, 1);
  // The disk is not asked again while the rows stand.
  fs::remove(file);
  EXPECT_TRUE(cache.ruleOf(*entry).show);
  EXPECT_EQ(cache.size(), 1u);
  // A reused row (the same node object, now something else) after a reload.
  entry->url = platform::Url("https://e.example/");
  cache.clear();
  EXPECT_EQ(cache.ruleOf(*entry), (LinkRule{true, 0, "https://e.example/"}));
}

TEST(PrivacyCleanEnd, FailuresAreNeverShownAsDone) {
  struct Row {
    const char* what;
    std::optional<CleanResult> result;
    int64_t checked;
    bool alert;
    bool cleanDone;
    int64_t number, size;
    bool clearBoxes;
    std::string message;
  };
  const Row rows[] = {
      {"all went", CleanResult{2048, 4, 0}, 4, false, true, 4, 2048, true, ""},
      {"nothing checked", CleanResult{0, 0, 0}, 0, false, true, 0, 0, true, ""},
      {"partly failed", CleanResult{512, 1, 2}, 3, true, true, 1, 512, false, "2 items could not be removed."},
      {"all failed", CleanResult{0, 0, 3}, 3, true, false, 0, 0, false, "3 items could not be removed."},
      {"refused while a scan held the stores", std::nullopt, 5, true, false, 0, 0, false,
       "The clean did not finish.\n5 items could not be removed."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const pages::CleanEnd end = pages::privacyCleanEnd(row.result, row.checked);
    EXPECT_EQ(!end.alertTitle.empty(), row.alert);
    if (row.alert) {
      EXPECT_EQ(end.alertTitle, "Clean Failed");
      EXPECT_EQ(end.alertMessage, row.message);
    }
    EXPECT_EQ(end.showCleanDone, row.cleanDone);
    if (row.cleanDone) {
      EXPECT_EQ(end.number, row.number);
      EXPECT_EQ(end.size, row.size);
    }
    EXPECT_EQ(pages::privacyCleanLeftNothing(row.result), row.clearBoxes);
  }
}

TEST(PrivacyCleanEnd, CheckedTracesCountEntriesNotKinds) {
  auto entry = [](int64_t checked) { return model::FolderInfo::make({.checked = checked}); };
  auto kind = [](int64_t checked, std::vector<model::FolderInfoPtr> children) {
    return model::FolderInfo::make({.children = std::move(children), .checked = checked});
  };
  std::vector<model::Category> categories(3);
  categories[0].files = {kind(1, {entry(1), entry(1), entry(1)}), kind(0, {entry(0)})};
  categories[1].files = {kind(-1, {entry(1), entry(0)})};
  EXPECT_EQ(pages::checkedTraces(categories), 4);
  EXPECT_EQ(pages::checkedTraces({}), 0);
}

}  // namespace
