#pragma once
// The group table of a result page: a CheckListView over a GroupDD painted
// by one GroupCellView. A click on a row's check box emits checkBoxClicked
// (the page decides; the row is not selected); a selection by the user
// (mouse or keys) first calls selectGroupRow with the row, a selection made
// in code calls nothing. Selected rows are painted in the theme's
// "main_category_select_color". Owned by its page's widget tree; the model
// is the page's. GUI thread only.
#include <functional>

#include "pages/framework/check_list_view.h"

namespace pages::duplicate {

class GroupDD;

class GroupTableView : public CheckListView {
  Q_OBJECT

 public:
  explicit GroupTableView(QWidget* parent = nullptr);

  void setGroupDD(GroupDD* dd);
  GroupDD* groupDD() const;

  std::function<void(int row)> selectGroupRow;

 protected:
  void userSelectedRow(int row) const override {
    if (selectGroupRow) selectGroupRow(row);
  }
};

}  // namespace pages::duplicate
