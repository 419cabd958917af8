#pragma once
// The real window, offscreen, with the product's Privacy pages, for the
// Privacy page tests: small Chrome and Firefox profiles in the fake home,
// the real Privacy scan run from the overview, the pages and their lists
// (usage events as OverviewWindow reads them).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "overview/overview_window.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/modules/privacy/privacy_bottom_detail_controller.h"
#include "pages/modules/privacy/privacy_top_detail_controller.h"

namespace privacypagestest {

class PrivacyWindow : public overviewtest::OverviewWindow {
 protected:
  static constexpr int64_t kPrivacy = 11;

  pages::PrivacyTopDetailController* topPage() const;
  pages::PrivacyBottomDetailController* bar() const;

  // Builds both profiles, scans from the overview and waits for the Detail pair.
  void scanProfiles();
  // Shows the Detail pair without scanning.
  void openDetail();

  // The outline's top-level row of the kind, invalid when not shown.
  QModelIndex kindRow(const std::string& kind) const;
  // The names of the outline's top-level rows.
  std::vector<std::string> kindNames() const;
  // The catalogue's node of a kind in a browser category; null when none.
  model::FolderInfoPtr kindNode(size_t category, const std::string& kind) const;
  int64_t categoryState(size_t category) const;
  // Ticks the browser's box in the table, as a click does.
  void clickBrowserBox(size_t category);
  // Ticks the box of an outline row.
  void clickRowBox(const QModelIndex& row);
  // Runs until the clean that the bar runs has ended.
  bool waitForCleanEnd();
};

}  // namespace privacypagestest
