#include "pages/framework/category_table_view.h"

#include "pages/framework/category_cell_view.h"
#include "pages/framework/category_dd.h"

namespace pages {

CategoryTableView::CategoryTableView(QWidget* parent) : CheckListView("category_select_font", parent) {
  setCellView(new CategoryCellView(this));
}

void CategoryTableView::setCategoryDD(CategoryDD* dd) { setModel(dd); }

CategoryDD* CategoryTableView::categoryDD() const { return qobject_cast<CategoryDD*>(model()); }

void CategoryTableView::setCellView(CategoryCellView* cell) {
  if (cell_ != nullptr && cell_ != cell) cell_->deleteLater();
  cell_ = cell;
  cell_->setParent(this);
  setItemDelegate(cell_);
}

}  // namespace pages
