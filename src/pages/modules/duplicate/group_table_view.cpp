#include "pages/modules/duplicate/group_table_view.h"

#include "pages/modules/duplicate/group_cell_view.h"
#include "pages/modules/duplicate/group_dd.h"

namespace pages::duplicate {

GroupTableView::GroupTableView(QWidget* parent) : CheckListView("main_category_select_color", parent) {
  setItemDelegate(new GroupCellView(this));
  // Rows take the viewport's width again when it changes (a resize, the
  // scroll bar coming or going), so their right ends stay in view.
  setResizeMode(QListView::Adjust);
}

void GroupTableView::setGroupDD(GroupDD* dd) { setModel(dd); }

GroupDD* GroupTableView::groupDD() const { return qobject_cast<GroupDD*>(model()); }

}  // namespace pages::duplicate
