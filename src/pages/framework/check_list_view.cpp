#include "pages/framework/check_list_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "pages/framework/check_cell_view.h"
#include "shell/custom_highline_row_view.h"
#include "settings/widgets/ui_util.h"

namespace pages {

CheckListView::CheckListView(const char* selectColorKey, QWidget* parent)
    : QListView(parent), selectColor_(settings::UIUtil::themeColor(selectColorKey)) {
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CheckListView::selectRowInCode(int row) {
  if (selectionModel() == nullptr || model() == nullptr) return;
  const QModelIndex index = model()->index(row, 0);
  if (!index.isValid()) {
    selectionModel()->clearSelection();
    return;
  }
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  scrollTo(index);
}

int CheckListView::selectedRow() const {
  if (selectionModel() == nullptr) return -1;
  const auto rows = selectionModel()->selectedIndexes();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void CheckListView::paintEvent(QPaintEvent* event) {
  // The selection colour first, under the cells (the style's own highlight is off).
  if (selectionModel() != nullptr) {
    QPainter painter(viewport());  // ends before the list paints
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
      shell::CustomHighlineRowView::draw(painter, visualRect(index), true, selectColor_);
  }
  QListView::paintEvent(event);
}

QItemSelectionModel::SelectionFlags CheckListView::selectionCommand(const QModelIndex& index,
                                                                    const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
  const bool byUser =
      event != nullptr && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress);
  if (byUser && index.isValid() && (flags & QItemSelectionModel::Select)) userSelectedRow(index.row());
  return flags;
}

void CheckListView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() &&
      CheckCellView::checkRectOf(visualRect(index)).contains(event->position().toPoint())) {
    event->accept();
    emit checkBoxClicked(index.row());
    return;
  }
  QListView::mousePressEvent(event);
}

}  // namespace pages
