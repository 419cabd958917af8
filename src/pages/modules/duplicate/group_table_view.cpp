#include "pages/modules/duplicate/group_table_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "pages/framework/custom_highline_row_view.h"
#include "pages/modules/duplicate/group_cell_view.h"
#include "pages/modules/duplicate/group_dd.h"
#include "settings/widgets/ui_util.h"

namespace pages::duplicate {

GroupTableView::GroupTableView(QWidget* parent) : QListView(parent) {
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  selectColor_ = settings::UIUtil::themeColor("main_category_select_color");
  setItemDelegate(new GroupCellView(this));
}

void GroupTableView::setGroupDD(GroupDD* dd) { setModel(dd); }

GroupDD* GroupTableView::groupDD() const { return qobject_cast<GroupDD*>(model()); }

void GroupTableView::selectRowInCode(int row) {
  if (selectionModel() == nullptr || model() == nullptr) return;
  const QModelIndex index = model()->index(row, 0);
  if (!index.isValid()) {
    selectionModel()->clearSelection();
    return;
  }
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
}

int GroupTableView::selectedRow() const {
  if (selectionModel() == nullptr) return -1;
  const auto rows = selectionModel()->selectedIndexes();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void GroupTableView::paintEvent(QPaintEvent* event) {
  // The selection colour first, under the cells (the style's own highlight is off).
  if (selectionModel() != nullptr) {
    QPainter painter(viewport());  // ends before the list paints
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
      pages::CustomHighlineRowView::draw(painter, visualRect(index), true, selectColor_);
  }
  QListView::paintEvent(event);
}

QItemSelectionModel::SelectionFlags GroupTableView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
  const bool byUser = event != nullptr && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress);
  if (byUser && index.isValid() && selectGroupRow && (flags & QItemSelectionModel::Select)) selectGroupRow(index.row());
  return flags;
}

void GroupTableView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() &&
      GroupCellView::layoutOf(visualRect(index)).check.contains(event->position().toPoint())) {
    event->accept();
    emit checkBoxClicked(index.row());
    return;
  }
  QListView::mousePressEvent(event);
}

}  // namespace pages::duplicate
