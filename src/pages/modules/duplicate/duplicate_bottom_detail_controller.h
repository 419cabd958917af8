#pragma once
// The Duplicate bar: GroupBottomBar for module 6, cleaning through
// DuplicateService::cleanDuplicate, pruning groups left with one copy, and
// refreshing the group list page inside "Duplicate Detail". Made by the page
// factory, owned by the bottom half; main thread only.
#include "pages/modules/duplicate/group_bottom_bar.h"

namespace pages {

class DuplicateTopKindController;

class DuplicateBottomDetailController : public duplicate::GroupBottomBar {
  Q_OBJECT

 public:
  explicit DuplicateBottomDetailController(QWidget* parent = nullptr);

 protected:
  // "Duplicate Detail" of the top half, its kind tab controller, child 1.
  duplicate::GroupListPage* topPage() const override;
};

}  // namespace pages
