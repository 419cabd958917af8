#pragma once
// The category table of a detail page: a CheckListView over a CategoryDD
// painted by one CategoryCellView. A click on a row's check box emits
// checkBoxClicked (the page applies it); a selection by the user (mouse or
// keys) first calls selectCategoryRow with the row, selections made in code
// call nothing. Selected rows are painted in the theme's
// "category_select_font" colour. Owned by its page's widget tree; the model
// is the page's. GUI thread only.
#include <functional>

#include "pages/framework/check_list_view.h"

namespace pages {

class CategoryCellView;
class CategoryDD;

class CategoryTableView : public CheckListView {
  Q_OBJECT

 public:
  explicit CategoryTableView(QWidget* parent = nullptr);

  void setCategoryDD(CategoryDD* dd);
  CategoryDD* categoryDD() const;
  void setCellView(CategoryCellView* cell);
  CategoryCellView* cellView() const { return cell_; }

  std::function<void(int row)> selectCategoryRow;

 protected:
  void userSelectedRow(int row) const override {
    if (selectCategoryRow) selectCategoryRow(row);
  }

 private:
  CategoryCellView* cell_ = nullptr;
};

}  // namespace pages
