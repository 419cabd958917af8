#include "pages/framework/category_cell_view.h"

#include <QApplication>
#include <QPainter>

#include "model/folder_info.h"
#include "pages/framework/byte_count_text.h"
#include "pages/framework/category_dd.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"

namespace pages {

using settings::L;

CategoryCellView::CategoryCellView(QObject* parent)
    : CheckCellView(parent), description_(textStyle(settings::UIInfo::nsMyUI("category_description_font"))) {}

CategoryCellView::Layout CategoryCellView::layoutOf(const QRect& row) {
  const int mid = row.top() + row.height() / 2;
  Layout l;
  l.check = checkRectOf(row);
  l.image = QRect(l.check.right() + 10, mid - 20, 40, 40);
  // The size stands on the title's line, so the description has the row's
  // whole width.
  l.size = QRect(row.right() - 8 - 90, row.top() + 9, 90, 24);
  const int textLeft = l.image.right() + 10;
  l.title = QRect(textLeft, row.top() + 10, std::max(0, l.size.left() - 8 - textLeft), 22);
  l.description = QRect(textLeft, row.top() + 34, std::max(0, row.right() - 8 - textLeft), 22);
  return l;
}

void CategoryCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  auto* dd = qobject_cast<CategoryDD*>(const_cast<QAbstractItemModel*>(index.model()));
  const CategoryRow* row = dd ? dd->rowAt(index.row()) : nullptr;
  if (row == nullptr) return;
  painter->save();
  paintCell(*painter, option, *dd, *row);
  painter->restore();
}

void CategoryCellView::paintCell(QPainter& painter, const QStyleOptionViewItem& option, CategoryDD& dd,
                                 const CategoryRow& row) const {
  const Layout l = layoutOf(option.rect);
  paintCheckBox(painter, l.check, row.state, option.widget);
  dd.imageOf(row).paint(&painter, l.image);
  drawFittedLine(painter, l.title, shownText(row.title), titleStyle());
  drawFittedLine(painter, l.description, shownText(row.description), description_);
  paintBadge(painter, l.size, QString::fromStdString(byteCountText(row.size)));
}

QString CategoryCellView::shownText(const std::string& stored) const {
  return L(stored);
}

}  // namespace pages
