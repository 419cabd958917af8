#include "privacypages/privacy_window.h"

#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "pages/framework/category_dd.h"
#include "privacypages/browser_profiles.h"
#include "shell/left_table_view_controller.h"

namespace privacypagestest {

pages::PrivacyTopDetailController* PrivacyWindow::topPage() const {
  return dynamic_cast<pages::PrivacyTopDetailController*>(page(0, "Privacy Detail"));
}

pages::PrivacyBottomDetailController* PrivacyWindow::bar() const {
  return dynamic_cast<pages::PrivacyBottomDetailController*>(page(1, "Privacy Detail"));
}

void PrivacyWindow::scanProfiles() {
  buildChromeProfile(home());
  buildFirefoxProfile(home());
  openOverview(kPrivacy);
  bottom(kPrivacy)->scan();
  const bool shown = waitFor([&] {
    return shownPages() == std::pair<std::string, std::string>{"Privacy Detail", "Privacy Detail"} &&
           metrics::SystemStatusService::scanDict()["Privacy"] == -1;
  });
  ASSERT_TRUE(shown) << "the Privacy scan did not open its results";
}

void PrivacyWindow::openDetail() {
  sidebar()->convertToNewView(kPrivacy, 1);
  settle();
}

QModelIndex PrivacyWindow::kindRow(const std::string& kind) const {
  auto& dd = topPage()->detailDD();
  for (int r = 0; r < dd.rowCount(); ++r)
    if (dd.nodeAt(dd.index(r, 0))->name == kind) return dd.index(r, 0);
  return {};
}

std::vector<std::string> PrivacyWindow::kindNames() const {
  std::vector<std::string> names;
  auto& dd = topPage()->detailDD();
  for (int r = 0; r < dd.rowCount(); ++r) names.push_back(dd.nodeAt(dd.index(r, 0))->name);
  return names;
}

model::FolderInfoPtr PrivacyWindow::kindNode(size_t category, const std::string& kind) const {
  const auto* categories = model::AppModuleService::categories(kPrivacy);
  if (categories == nullptr || category >= categories->size()) return nullptr;
  for (const auto& node : (*categories)[category].files)
    if (node->name == kind) return node;
  return nullptr;
}

int64_t PrivacyWindow::categoryState(size_t category) const {
  return (*model::AppModuleService::categories(kPrivacy))[category].state;
}

void PrivacyWindow::clickBrowserBox(size_t category) {
  topPage()->categoryUpdateStatus(topPage()->categoryDD().rowOfCategory(static_cast<int64_t>(category)));
}

void PrivacyWindow::clickRowBox(const QModelIndex& row) { topPage()->detailUpdateStatus(row); }

bool PrivacyWindow::waitForCleanEnd() {
  return waitFor([&] { return !bar()->isCleaning(); });
}

}  // namespace privacypagestest
