#include "pages/framework/detail_outline_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include "shell/custom_highline_row_view.h"
#include "pages/framework/detail_cell_view.h"
#include "pages/framework/detail_dd.h"
#include "settings/widgets/ui_util.h"

namespace pages {

DetailOutlineView::DetailOutlineView(QWidget* parent) : QTreeView(parent) {
  header()->hide();
  setUniformRowHeights(true);
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(true);
  selectColor_ = settings::UIUtil::themeColor("main_table_select_color");
  setCellView(new DetailCellView(this));
}

void DetailOutlineView::setDetailDD(DetailDD* dd) { setModel(dd); }

DetailDD* DetailOutlineView::detailDD() const { return qobject_cast<DetailDD*>(model()); }

void DetailOutlineView::setCellView(DetailCellView* cell) {
  if (cell_ != nullptr && cell_ != cell) cell_->deleteLater();
  cell_ = cell;
  cell_->setParent(this);
  setItemDelegate(cell_);
}

void DetailOutlineView::selectRowInCode(const QModelIndex& index) {
  if (selectionModel() == nullptr) return;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DetailOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& options,
                                const QModelIndex& index) const {
  const bool selected = selectionModel() && selectionModel()->isSelected(index);
  QRect row = options.rect;
  row.setLeft(0);
  shell::CustomHighlineRowView::draw(*painter, row, selected, selectColor_);
  QStyleOptionViewItem plain = options;
  plain.state &= ~QStyle::State_Selected;
  QTreeView::drawRow(painter, plain, index);
}

QItemSelectionModel::SelectionFlags DetailOutlineView::selectionCommand(const QModelIndex& index,
                                                                        const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags flags = QTreeView::selectionCommand(index, event);
  DetailDD* dd = detailDD();
  const bool byUser = event != nullptr && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress);
  if (byUser && dd != nullptr && dd->selectDetailEvent && (flags & QItemSelectionModel::Select)) {
    if (const model::FolderInfo* node = dd->nodeAt(index)) dd->selectDetailEvent(node->url);
  }
  return flags;
}

void DetailOutlineView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  DetailDD* dd = detailDD();
  if (event->button() == Qt::LeftButton && index.isValid() && dd != nullptr) {
    const DetailCellView::Layout layout = DetailCellView::layoutOf(visualRect(index));
    const QPoint at = event->position().toPoint();
    if (layout.check.contains(at) && dd->levelOf(index) <= 1) {
      event->accept();
      emit checkBoxClicked(index);
      return;
    }
    if (layout.reveal.contains(at) && cell_->hoveredRow() == index) {
      event->accept();
      if (const model::FolderInfo* node = dd->nodeAt(index)) cell_->showFolder(node->url.path(), this);
      return;
    }
  }
  QTreeView::mousePressEvent(event);
}

void DetailOutlineView::mouseMoveEvent(QMouseEvent* event) {
  hover(indexAt(event->position().toPoint()));
  QTreeView::mouseMoveEvent(event);
}

void DetailOutlineView::leaveEvent(QEvent* event) {
  hover({});
  QTreeView::leaveEvent(event);
}

void DetailOutlineView::hover(const QModelIndex& index) {
  const QModelIndex before = cell_->hoveredRow();
  if (before == index) return;
  cell_->setHoveredRow(index);
  if (before.isValid()) viewport()->update(visualRect(before));
  if (index.isValid()) viewport()->update(visualRect(index));
}

}  // namespace pages
