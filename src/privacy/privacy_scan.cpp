// The Privacy module's scan: the three browser readers in turn, then one
// main-queue step that publishes their trees.
#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/core/memory_return.h"
#include "privacy/privacy_activity.h"
#include "privacy/privacy_folder_info.h"
#include "privacy/privacy_service.h"

namespace privacy {
namespace {

void onMain(platform::dispatch::Task task) { platform::dispatch::mainQueue()->async(std::move(task)); }

std::optional<size_t> categoryIndex(std::string_view browser) {
  if (browser == "chrome") return PrivacyService::chromeCategory;
  if (browser == "firefox") return PrivacyService::firefoxCategory;
  if (browser == "safari") return PrivacyService::safariCategory;
  return std::nullopt;
}

}  // namespace

void PrivacyService::scan(Progress progress, ShowPercent showPercent, Done done) {
  // A clean is changing the same stores and tree: leave its result standing.
  std::shared_ptr<PrivacyActivity> turn = PrivacyActivity::tryBegin();
  if (!turn) {
    onMain([showPercent = std::move(showPercent), done = std::move(done)] {
      if (showPercent) showPercent(1);
      if (done) done();
    });
    return;
  }
  // A browser installed, or a profile made, since the last scan is seen now.
  findStorePaths();
  // Three equal steps after a first 0; the last takes what is left, so the
  // steps add up to exactly 1.
  float posted = 0;
  auto percent = [&](float step) {
    posted += step;
    onMain([showPercent, step] {
      if (showPercent) showPercent(step);
    });
  };
  percent(0);
  auto chrome = PrivacyFolderInfo::getChromeInfoList(progress);
  percent(1.0f / 3.0f);
  auto firefox = PrivacyFolderInfo::getFireFoxInfoList(progress);
  percent(1.0f / 3.0f);
  auto safari = PrivacyFolderInfo::getSafariInfoList(progress);
  percent(1.0f - posted);

  // The turn is held until the trees are published, so a clean never works
  // on the tree this step replaces.
  onMain([chrome = std::move(chrome), firefox = std::move(firefox), safari = std::move(safari),
          turn = std::move(turn)]() mutable {
    updateModule(chrome, "chrome");
    updateModule(firefox, "firefox");
    updateModule(safari, "safari");
    turn.reset();
    // What the old trees held is free now, unless a page still shows them.
    platform::returnFreedMemory();
  });
  onMain([done = std::move(done)] {
    if (done) done();
  });
}

void PrivacyService::updateModule(const PrivacyTree& dic, std::string_view kind) {
  const auto index = categoryIndex(kind);
  if (!index) return;
  auto* categories = model::AppModuleService::categories(moduleIndex);
  if (!categories || categories->size() <= *index) return;

  std::vector<model::FolderInfoPtr> files;
  int64_t total = 0;
  for (BowserList k : allKinds) {
    auto found = dic.find(k);
    if (found == dic.end() || !found->second) continue;
    found->second->findex = static_cast<int64_t>(files.size());
    total += found->second->size;
    files.push_back(found->second);
  }
  model::Category& category = (*categories)[*index];
  category.files = std::move(files);
  category.size = total;
  // Fresh nodes are all unchecked; a selection left from the last scan would
  // no longer describe them.
  category.state = model::AppModuleService::calculateParentState(category.files);
}

}  // namespace privacy
