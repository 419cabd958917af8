#include "pages/modules/duplicate/group_cell_view.h"

#include <QPainter>

#include "pages/framework/byte_count_text.h"
#include "pages/modules/duplicate/font_width.h"
#include "pages/modules/duplicate/group_dd.h"
#include "settings/ui_info.h"

namespace pages::duplicate {

GroupCellView::GroupCellView(QObject* parent)
    : CheckCellView(parent), place_(textStyle(settings::UIInfo::nsMyUI("table_path_font"))) {}

// Two lines: the title over the row's whole width, then the folder beside
// the badges. A title beside the badges would have a third of a narrow
// row's width.
GroupCellView::Layout GroupCellView::layoutOf(const QRect& row) {
  const int mid = row.top() + row.height() / 2;
  Layout l;
  l.check = checkRectOf(row);
  l.image = QRect(l.check.right() + 8, mid - 16, 32, 32);
  const int textLeft = l.image.right() + 8;
  const int textRight = row.right() - 8;
  l.title = QRect(textLeft, mid - 26, std::max(0, textRight - textLeft), 24);
  l.childNumber = QRect(textRight - 30, mid + 2, 30, 24);
  l.size = QRect(l.childNumber.left() - 4 - 68, mid + 2, 68, 24);
  l.place = QRect(textLeft, mid + 2, std::max(0, l.size.left() - 6 - textLeft), 24);
  return l;
}

GroupLines GroupCellView::linesOf(const GroupLabel& label, const QRect& row) const {
  const Layout l = layoutOf(row);
  return fitGroupLabel(label, l.title.width(), widthInFont(titleStyle().font), l.place.width(),
                       widthInFont(place_.font));
}

QString GroupCellView::shownTitle(const GroupLabel& label, const QRect& row) const {
  return QString::fromStdString(linesOf(label, row).title);
}

QString GroupCellView::shownPlace(const GroupLabel& label, const QRect& row) const {
  return QString::fromStdString(linesOf(label, row).place);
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
  if (const GroupLabel* label = dd->labelAt(index.row())) {
    const GroupLines lines = linesOf(*label, option.rect);
    drawLine(*painter, l.title, QString::fromStdString(lines.title), titleStyle());
    if (!lines.place.empty()) drawLine(*painter, l.place, QString::fromStdString(lines.place), place_);
  }
  paintBadge(*painter, l.size, QString::fromStdString(byteCountText(group->size)));
  paintBadge(*painter, l.childNumber, QString::number(group->files.size()));
  painter->restore();
}

}  // namespace pages::duplicate
