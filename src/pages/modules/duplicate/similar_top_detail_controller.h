#pragma once
// SimilarTopDetailController is the top half of "Similar Detail": the
// module's picture groups, searchable by title and sortable, their pictures
// in a checkable outline and a preview of the picture chosen. A picture's
// box (and the pictures' Select All) also marks the same file in the
// module's other groups, in one pass on the main queue, then one reload.
// Its overview asks it to reload when a scan ends (DetailReload). See
// GroupListPage for the lists and boxes.
//
// Made by the page factory, owned by the top half; main thread only.
#include "pages/framework/detail_reload.h"
#include "pages/modules/duplicate/group_list_page.h"

namespace pages {

class SimilarTopDetailController : public duplicate::GroupListPage, public DetailReload {
  Q_OBJECT

 public:
  explicit SimilarTopDetailController(QWidget* parent = nullptr);

  void reloadCateData() override;
  void reloadData() override { GroupListPage::reloadData(); }

 protected:
  duplicate::GroupBottomBar* bottomBar() const override;
};

}  // namespace pages
