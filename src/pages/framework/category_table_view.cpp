#include "pages/framework/category_table_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "pages/framework/category_cell_view.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/custom_highline_row_view.h"
#include "settings/widgets/ui_util.h"

namespace pages {

CategoryTableView::CategoryTableView(QWidget* parent) : QListView(parent) {
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  selectColor_ = settings::UIUtil::themeColor("category_select_font");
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

void CategoryTableView::selectRowInCode(int row) {
  if (selectionModel() == nullptr || model() == nullptr) return;
  selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void CategoryTableView::paintEvent(QPaintEvent* event) {
  // The selection colour first, under the cells (the style's own highlight is off).
  if (selectionModel() != nullptr) {
    QPainter painter(viewport());  // ends before the list paints
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
      CustomHighlineRowView::draw(painter, visualRect(index), true, selectColor_);
  }
  QListView::paintEvent(event);
}

QItemSelectionModel::SelectionFlags CategoryTableView::selectionCommand(const QModelIndex& index,
                                                                        const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
  const bool byUser = event != nullptr && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress);
  if (byUser && index.isValid() && selectCategoryRow && (flags & QItemSelectionModel::Select))
    selectCategoryRow(index.row());
  return flags;
}

void CategoryTableView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() &&
      CategoryCellView::layoutOf(visualRect(index)).check.contains(event->position().toPoint())) {
    event->accept();
    emit checkBoxClicked(index.row());
    return;
  }
  QListView::mousePressEvent(event);
}

}  // namespace pages
