// Safari's checked traces removed from its stores, Downloads.plist and the
// shared cookie store.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/resources/plist.h"
#include "platform/services/cookie_store.h"
#include "privacy/privacy_service.h"
#include "privacy/trace_key.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyService;
using namespace privacytest;
using Strings = std::vector<std::string>;
namespace plist = platform::plist;

// The parts go in the order domain, name, path, which is the order the reader's test gets back
// from keyParts. They are handed over as a list and not joined here, because a name such as
// "pref,x" holds a comma itself and must stay one part.
std::string cookieKey(const std::string& domain, const std::string& name, const std::string& path) {
  return privacy::compositeKey({domain, name, path});
}

class SafariCleanerTest : public CleanerTest {
 protected:
  // Publishing comes last, because checkEntry and checkKind pick from what it listed. A test that
  // alters a store afterwards therefore plays a change made since the scan, and one that wants its
  // change listed has to publish again.
  void SetUp() override {
    CleanerTest::SetUp();
    useLayout(platform::BrowserLayout::MacOS);
    buildSafari();
    publish(kSafari);
  }

  fs::path storage() const { return safariFolder() / "LocalStorage"; }
  fs::path tracker() const { return storage() / "StorageTracker.db"; }
  // Gives the full path as text, since a local-storage entry is keyed by the path of its file and
  // not by its origin.
  std::string storageFile(const std::string& name) const { return (storage() / name).string(); }

  // The identifiers left in Downloads.plist, and whether its other keys stayed.
  Strings downloadIdentifiers() {
    Strings out;
    const auto root = plist::readFile((safariFolder() / "Downloads.plist").string());
    const plist::Dictionary* dict = root ? root->dictionary() : nullptr;
    EXPECT_TRUE(dict && dict->integer("Version") == 1);
    const plist::Array* history = dict ? dict->array("DownloadHistory") : nullptr;
    // A missing list gives a marker and not an empty result, so that a list that was emptied but
    // kept ({}) can be told from one that was dropped.
    if (!history) return {"no list"};
    for (const auto& download : *history) out.push_back(*download.dictionary()->string("DownloadEntryIdentifier"));
    return out;
  }

  std::set<std::string> cookieDomains() {
    std::set<std::string> out;
    const auto cookies = platform::CookieStore::sharedCookieStorage("Cookies").cookies();
    EXPECT_TRUE(cookies);
    // With an unreadable store the expectation above fails and value_or supplies an empty list, so
    // the loop never dereferences an empty optional.
    for (const auto& cookie : cookies.value_or(std::vector<platform::HTTPCookie>{})) out.insert(cookie.domain);
    return out;
  }
};

TEST_F(SafariCleanerTest, CheckedEntriesLeaveTheirStoresAndTheTree) {
  checkEntry(kSafari, Kind::Visit, "6");
  checkEntry(kSafari, Kind::Download, "ID-1");  // "ID-10" holds it, and stays
  // The same identifier under another kind: the download's record and the downloaded file are two
  // entries, removed and counted separately.
  checkEntry(kSafari, Kind::DownloadFile, "ID-1");
  checkEntry(kSafari, Kind::Cookie, cookieKey("b.example", "pref,x", "/p"));
  checkEntry(kSafari, Kind::LocalStore, storageFile("https_a.example_0.localstorage"));  // no "-wal": as removed

  const auto result = PrivacyService::cleanSafari(kSafari);
  ASSERT_TRUE(result);
  // The visit, the download record and the cookie count 512 bytes each, the downloaded file and
  // the local store their own 900 and 400: 1536 + 1300 = 2836 bytes for five entries.
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 3 * 512 + 900 + 400, .count = 5}));

  EXPECT_EQ(column(safariFolder() / "History.db", "select id from history_visits order by id"), (Strings{"5", "7"}));
  EXPECT_EQ(integrity(safariFolder() / "History.db"), "ok");
  EXPECT_EQ(downloadIdentifiers(), (Strings{"ID-10", "ID-3"}));
  EXPECT_FALSE(fs::exists(home() / "Downloads/safari one.bin"));
  EXPECT_EQ(cookieDomains(), (std::set<std::string>{".a.example", "c.example"}));
  EXPECT_FALSE(fs::exists(storage() / "https_a.example_0.localstorage"));
  // The "-shm" companion goes with its store although just the store's path was checked, while the
  // unchecked https_b store keeps its "-wal".
  EXPECT_FALSE(fs::exists(storage() / "https_a.example_0.localstorage-shm"));
  EXPECT_TRUE(fs::exists(storage() / "https_b.example_0.localstorage-wal"));
  EXPECT_EQ(column(tracker(), "select origin from Origins"), (Strings{"https_b.example_0"}));
  EXPECT_EQ(integrity(tracker()), "ok");

  EXPECT_EQ(keys(kindNode(kSafari, Kind::Download)->children), (Strings{"ID-10", "ID-3"}));
  // Positions are renumbered after the removal: ID-3 is now second in the list, so its findex has
  // to be 1, and two records of 512 bytes make the node's 1024.
  EXPECT_EQ(kindNode(kSafari, Kind::Download)->children[1]->findex, 1);
  EXPECT_EQ(kindNode(kSafari, Kind::Download)->size, 1024);
  EXPECT_EQ(category(kSafari).state, 0);
}

TEST_F(SafariCleanerTest, WholeKindsEmptyTheirStoresButCreditOnlyWhatWasListed) {
  // Since the scan a visit expired and a cookie arrived.
  execute(safariFolder() / "History.db", "delete from history_visits where id = 7;");
  ASSERT_TRUE(platform::CookieStore::sharedCookieStorage("Cookies").setCookie(
      {.name = "late", .value = "v", .domain = "d.example", .path = "/"}));
  for (Kind kind : {Kind::Visit, Kind::Download, Kind::Cookie, Kind::LocalStore, Kind::Auto}) checkKind(kSafari, kind);

  const auto result = PrivacyService::cleanSafari(kSafari);
  ASSERT_TRUE(result);
  // Visit 7 was listed but had already expired, so two visits count. The late cookie is removed
  // too, but was not listed, so three cookies count. With three downloads and two local stores
  // that is 2 + 3 + 3 + 2 = 10 entries and 4596 bytes; Auto adds nothing.
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 2 * 512 + 3 * 512 + 3 * 512 + 400 + 100, .count = 10}));
  EXPECT_EQ(column(safariFolder() / "History.db", "select count(*) from history_visits"), (Strings{"0"}));
  EXPECT_EQ(downloadIdentifiers(), Strings{});
  EXPECT_TRUE(fs::exists(home() / "Downloads/safari one.bin"));  // the files are a kind of their own
  EXPECT_EQ(cookieDomains(), std::set<std::string>{});
  EXPECT_EQ(column(tracker(), "select count(*) from Origins"), (Strings{"0"}));
  EXPECT_EQ(integrity(safariFolder() / "History.db"), "ok");
  EXPECT_EQ(integrity(tracker()), "ok");
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(storage())) left.insert(entry.path().filename().string());
  // Both stores' companion files must be gone as well, and the tracker's own clean must leave no
  // journal beside it.
  EXPECT_EQ(left, (std::set<std::string>{"StorageTracker.db"}));
  for (Kind kind : {Kind::Visit, Kind::Download, Kind::Cookie, Kind::LocalStore, Kind::Auto}) {
    EXPECT_TRUE(kindNode(kSafari, kind)->children.empty());
    EXPECT_EQ(kindNode(kSafari, kind)->checked, 0);
  }
}

TEST_F(SafariCleanerTest, WhatCannotBeRemovedSafelyStaysCheckedAndCounted) {
  // A tracker row naming a file outside the local-storage folder.
  const fs::path outside = home() / "outside.localstorage";
  std::ofstream(outside) << "keep";
  execute(tracker(), "insert into Origins values ('outside', '" + outside.string() + "');");
  // The tree from SetUp predates the new row. The kind is checked after this second publish, so
  // that the outside file is among the checked entries.
  publish(kSafari);
  checkKind(kSafari, Kind::LocalStore);
  // A cookie store that no longer reads.
  checkEntry(kSafari, Kind::Cookie, cookieKey("c.example", "sid", "/"));
  const std::string cookieFile = platform::CookieStore::sharedCookieStorage("Cookies").filePath();
  // The damage comes after the cookie was listed and checked, so it is the clean that meets it.
  // The temporary stream closes at the end of the statement, which puts the text on disk before
  // the clean starts.
  std::ofstream(cookieFile, std::ios::trunc) << "damaged";

  const auto result = PrivacyService::cleanSafari(kSafari);
  ASSERT_TRUE(result);
  // The two stores inside the folder are removed, 400 + 100 bytes; the outside row and the cookie
  // are the two failures.
  EXPECT_EQ(*result, (PrivacyService::CleanResult{.bytes = 400 + 100, .count = 2, .failed = 2}));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_EQ(column(tracker(), "select origin from Origins"), (Strings{"outside"}));
  const auto left = kindNode(kSafari, Kind::LocalStore);
  EXPECT_EQ(names(left->children), (Strings{outside.string()}));
  EXPECT_EQ(left->checked, 1);
  // The tree keeps its three cookies, because none could be taken out of the damaged store.
  EXPECT_EQ(kindNode(kSafari, Kind::Cookie)->children.size(), 3u);
  std::ifstream in(cookieFile);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "damaged");
}

}  // namespace
