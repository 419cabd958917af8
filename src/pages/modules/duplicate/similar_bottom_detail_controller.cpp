#include "pages/modules/duplicate/similar_bottom_detail_controller.h"

#include "duplicates/similar_service.h"
#include "model/page_table.h"
#include "pages/modules/duplicate/similar_top_detail_controller.h"
#include "shell/right_split_controller.h"

namespace pages {

SimilarBottomDetailController::SimilarBottomDetailController(QWidget* parent)
    : GroupBottomBar({.moduleIndex = duplicates::SimilarService::moduleIndex,
                      .converName = "Similar Overview",
                      .pruneBound = 1,
                      .clearSelectionOnCleanDone = true,
                      .clean = [](std::shared_ptr<cleaning::CleanProtocol> receiver) {
                        duplicates::SimilarService::cleanSimilar(std::move(receiver));
                      }},
                     parent) {
  setObjectName("Similar Detail");
}

duplicate::GroupListPage* SimilarBottomDetailController::topPage() const {
  auto* half = rightTopTabSwitchController();
  const auto index = model::PageTable::childIndex("Similar Detail");
  if (half == nullptr || !index) return nullptr;
  return qobject_cast<SimilarTopDetailController*>(half->childViewController(*index));
}

}  // namespace pages
