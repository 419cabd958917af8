#include "pages/modules/duplicate/similar_top_detail_controller.h"

#include "duplicates/similar_service.h"
#include "model/app_module_service.h"
#include "model/page_table.h"
#include "pages/modules/duplicate/group_dd.h"
#include "pages/modules/duplicate/similar_bottom_detail_controller.h"
#include "shell/right_split_controller.h"

namespace pages {

SimilarTopDetailController::SimilarTopDetailController(QWidget* parent)
    : GroupListPage({.moduleIndex = duplicates::SimilarService::moduleIndex,
                     .sortTags = duplicate::kSimilarSortTags,
                     .searchGroups = true,
                     .iconsForOtherFiles = false,
                     .mirrorSameFiles = true,
                     .refusesPlaceholder = false},
                    parent) {
  setObjectName("Similar Detail");
}

void SimilarTopDetailController::reloadCateData() {
  const auto* categories = model::AppModuleService::categories(moduleIndex());
  groupDD()->reloadData(categories ? *categories : std::vector<model::Category>{});
}

duplicate::GroupBottomBar* SimilarTopDetailController::bottomBar() const {
  auto* half = rightBottomTabSwitchController();
  const auto index = model::PageTable::childIndex("Similar Detail");
  if (half == nullptr || !index) return nullptr;
  return qobject_cast<SimilarBottomDetailController*>(half->childViewController(*index));
}

}  // namespace pages
