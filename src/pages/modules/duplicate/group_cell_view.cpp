#include "pages/modules/duplicate/group_cell_view.h"

#include <QPainter>

#include "pages/framework/byte_count_text.h"
#include "pages/modules/duplicate/font_width.h"
#include "pages/modules/duplicate/group_dd.h"

namespace pages::duplicate {

GroupCellView::GroupCellView(QObject* parent) : CheckCellView(parent) {}

GroupCellView::Layout GroupCellView::layoutOf(const QRect& row) {
  const int mid = row.top() + row.height() / 2;
  Layout l;
  l.check = checkRectOf(row);
  l.image = QRect(l.check.right() + 8, mid - 16, 32, 32);
  l.childNumber = QRect(row.right() - 8 - 30, mid - 12, 30, 24);
  l.size = QRect(l.childNumber.left() - 4 - 68, mid - 12, 68, 24);
  const int textLeft = l.image.right() + 8;
  l.title = QRect(textLeft, mid - 12, std::max(0, l.size.left() - 6 - textLeft), 24);
  return l;
}

QString GroupCellView::shownTitle(const GroupLabel& label, const QRect& row) const {
  return QString::fromStdString(
      fitKeeping(label.text, label.keepFrom, layoutOf(row).title.width(), widthInFont(titleStyle().font)));
}

int GroupCellView::rowHeight() const { return GroupDD::kRowHeight; }

void GroupCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  auto* dd = qobject_cast<GroupDD*>(const_cast<QAbstractItemModel*>(index.model()));
  const model::Category* group = dd ? dd->groupAt(index.row()) : nullptr;
  if (group == nullptr) return;
  painter->save();
  const Layout l = layoutOf(option.rect);
  paintCheckBox(*painter, l.check, dd->liveState(*group), option.widget);
  dd->imageOf(*group).paint(painter, l.image);
  if (const GroupLabel* label = dd->labelAt(index.row()))
    drawLine(*painter, l.title, shownTitle(*label, option.rect), titleStyle());
  paintBadge(*painter, l.size, QString::fromStdString(byteCountText(group->size)));
  paintBadge(*painter, l.childNumber, QString::number(group->files.size()));
  painter->restore();
}

}  // namespace pages::duplicate
