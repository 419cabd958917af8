#pragma once
// The Similar bar: GroupBottomBar for module 7, cleaning through
// SimilarService::cleanSimilar, pruning groups left with one picture, and
// refreshing the Similar result page; before the clean-done pages it clears
// every group's marks (not after a clean that left copies behind). Made by
// the page factory, owned by the bottom half; main thread only.
#include "pages/modules/duplicate/group_bottom_bar.h"

namespace pages {

class SimilarBottomDetailController : public duplicate::GroupBottomBar {
  Q_OBJECT

 public:
  explicit SimilarBottomDetailController(QWidget* parent = nullptr);

 protected:
  duplicate::GroupListPage* topPage() const override;
};

}  // namespace pages
