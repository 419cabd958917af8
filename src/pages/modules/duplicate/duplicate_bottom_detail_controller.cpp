#include "pages/modules/duplicate/duplicate_bottom_detail_controller.h"

#include "duplicates/duplicate_service.h"
#include "model/page_table.h"
#include "pages/modules/duplicate/duplicate_tab_switch_controller.h"
#include "pages/modules/duplicate/duplicate_top_detail_controller.h"
#include "pages/modules/duplicate/duplicate_top_kind_controller.h"
#include "shell/right_split_controller.h"

namespace pages {

DuplicateBottomDetailController::DuplicateBottomDetailController(QWidget* parent)
    : GroupBottomBar({.moduleIndex = duplicates::DuplicateService::moduleIndex,
                      .converName = "Duplicate Overview",
                      .pruneBound = 1,
                      .clearSelectionOnCleanDone = false,
                      .clean = [](std::shared_ptr<cleaning::CleanProtocol> receiver) {
                        duplicates::DuplicateService::cleanDuplicate(std::move(receiver));
                      }},
                     parent) {
  setObjectName("Duplicate Detail");
}

duplicate::GroupListPage* DuplicateBottomDetailController::topPage() const {
  auto* half = rightTopTabSwitchController();
  const auto index = model::PageTable::childIndex("Duplicate Detail");
  if (half == nullptr || !index) return nullptr;
  auto* detail = qobject_cast<DuplicateTopDetailController*>(half->childViewController(*index));
  auto* tabs = detail ? qobject_cast<DuplicateTabSwitchController*>(detail->childViewController(0)) : nullptr;
  return tabs ? qobject_cast<DuplicateTopKindController*>(tabs->childViewController(1)) : nullptr;
}

}  // namespace pages
