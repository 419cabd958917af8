#pragma once
// DuplicateTopKindController is the Duplicate group list page ("Other Kind"
// in the kind tab controller): the groups of the kind chosen last
// (DuplicateTabSwitchController::currentToKind), their copies and a preview
// that shows a picture, else the file type's icon. One page serves the five
// kinds. See GroupListPage for the lists and boxes.
//
// Made by the Duplicate result page, owned by its kind tab controller;
// main thread only.
#include "pages/modules/duplicate/group_list_page.h"

namespace pages {

class DuplicateBottomDetailController;

class DuplicateTopKindController : public duplicate::GroupListPage {
  Q_OBJECT

 public:
  explicit DuplicateTopKindController(QWidget* parent = nullptr);

  void reloadCateData() override;
  // Four parents up (the kind tab controller, the result page, the top half,
  // the split), then the split's bottom half and its "Duplicate Detail".
  DuplicateBottomDetailController* getDuplicateBottomDetailController() const;

 protected:
  duplicate::GroupBottomBar* bottomBar() const override;
};

}  // namespace pages
