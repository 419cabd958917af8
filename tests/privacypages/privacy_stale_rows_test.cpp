// Results replaced under the shown Privacy Detail page: a box clicked on a
// row the page showed before marks nothing the page never showed, the page
// then shows the new results, and the real clean removes nothing.
#include <functional>

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/services.h"
#include "privacypages/browser_profiles.h"
#include "privacypages/privacy_window.h"

namespace {

using privacypagestest::PrivacyWindow;
using privacypagestest::rows;

constexpr size_t kChrome = 0;

class PrivacyStaleRows : public PrivacyWindow {
 protected:
  model::Category& chrome() const { return (*model::AppModuleService::categories(kPrivacy))[kChrome]; }
  static void uncheck(const model::FolderInfoPtr& node) {
    node->checked = model::kUnchecked;
    for (const auto& child : node->children) uncheck(child);
  }
  // A rescan's result for Chrome, as the scan stores it: fresh nodes, here
  // only the cookies (first), which the page has never shown.
  void publishOnlyCookies() {
    auto cookies = model::FolderInfo::make(*kindNode(kChrome, "Cookies"));
    for (auto& entry : cookies->children) entry = model::FolderInfo::make(*entry);
    cookies->findex = 0;
    uncheck(cookies);
    chrome().files = {cookies};
    chrome().size = cookies->size;
    chrome().state = model::kUnchecked;
  }
};

TEST_F(PrivacyStaleRows, AClickOnAnOldRowMarksNothingUnseenAndCleanRemovesNothing) {
  scanProfiles();
  const std::vector<model::FolderInfoPtr> seen = chrome().files;
  ASSERT_EQ(seen.front()->name, "Visit History");
  const auto cookieStore = home() / ".config/google-chrome/Default/Cookies";
  const std::string cookiesBefore = rows(cookieStore, "select count(*) from cookies");
  ASSERT_EQ(cookiesBefore, "2\n");
  const std::vector<std::pair<const char*, std::function<void()>>> boxes{
      {"kind row", [this] { clickRowBox(kindRow("Visit History")); }},
      {"entry row", [this] { clickRowBox(topPage()->detailDD().index(0, 0, kindRow("Visit History"))); }},
      {"browser box", [this] { clickBrowserBox(kChrome); }},
      {"Select All kinds", [this] { topPage()->selectDetailBtn()->click(); }},
      {"Select All browsers", [this] { topPage()->selectCategoryBtn()->click(); }},
  };
  for (const auto& [name, click] : boxes) {
    SCOPED_TRACE(name);
    chrome().files = seen;
    for (const auto& kind : seen) uncheck(kind);
    chrome().state = model::kUnchecked;
    openDetail();
    topPage()->selectCategoryRow(static_cast<int64_t>(kChrome));
    ASSERT_TRUE(kindRow("Visit History").isValid());

    publishOnlyCookies();
    click();
    EXPECT_EQ(model::Services::calculateModuleSizeAndNumber(kPrivacy).number, 0);
    EXPECT_EQ(kindNode(kChrome, "Cookies")->checked, model::kUnchecked);
    EXPECT_EQ(kindNames(), std::vector<std::string>{"Cookies"}) << "the page shows the new results";

    bar()->cleanBtn()->click();
    ASSERT_TRUE(waitForCleanEnd());
    settle();
    EXPECT_EQ(rows(cookieStore, "select count(*) from cookies"), cookiesBefore) << "removed cookies never shown";
  }
}

}  // namespace
