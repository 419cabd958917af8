// System Status's Privacy row after a real Privacy scan of a Chrome and a
// Firefox profile: the figure the scan of all modules shows is the one the
// Privacy page shows in total, every kind of every browser counted.
#include <QLabel>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/distinct_totals.h"
#include "pages/status/status_top_detail_controller.h"
#include "pages/status/system_status_cell_view.h"
#include "pages/status/system_status_category_dd.h"
#include "privacypages/privacy_window.h"
#include "settings/widgets/localized_text.h"

namespace {

using privacypagestest::PrivacyWindow;

class PrivacyStatusFigure : public PrivacyWindow {};

TEST_F(PrivacyStatusFigure, ScanAllRowEqualsThePrivacyTotal) {
  ASSERT_NO_FATAL_FAILURE(scanProfiles());
  const auto& browsers = *model::AppModuleService::categories(kPrivacy);
  int64_t kinds = 0;
  int64_t sum = 0;
  for (const auto& browser : browsers) {
    sum += browser.size;
    kinds += static_cast<int64_t>(browser.files.size());
  }
  ASSERT_GE(kinds, 4) << "both profiles should give several kinds";
  // In plain figures first: the module's size is the sum of its categories.
  EXPECT_EQ(model::distinctModuleSize(kPrivacy), sum);
  EXPECT_EQ(pages::status::SystemStatusCategoryDD::calculate(kPrivacy), sum);

  // Then as shown: the scan-all row against the Privacy page's total.
  auto* top = dynamic_cast<pages::status::StatusTopDetailController*>(page(0, "System Status Detail"));
  ASSERT_NE(top, nullptr);
  for (auto& row : *model::AppModuleService::categories(0)) row.state = 1;
  top->reloadData();
  auto* view = top->categoryView;
  pages::status::SystemStatusCellView* privacyRow = nullptr;
  for (int row = 0; row < view->model()->rowCount(); ++row) {
    auto* cell = qobject_cast<pages::status::SystemStatusCellView*>(view->indexWidget(view->model()->index(row, 0)));
    if (cell != nullptr && cell->moduleIndex == kPrivacy) privacyRow = cell;
  }
  ASSERT_NE(privacyRow, nullptr);
  QString total = bar()->totalSize()->text();
  ASSERT_TRUE(total.endsWith(settings::L(" in Total"))) << total.toStdString();
  total.chop(settings::L(" in Total").size());
  EXPECT_EQ(privacyRow->categorySize->text(), total);
}

}  // namespace
