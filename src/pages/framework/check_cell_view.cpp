#include "pages/framework/check_cell_view.h"

#include <QPainter>

#include "settings/ui_info.h"
#include "settings/widgets/ui_util.h"

namespace pages {

CheckCellView::CheckCellView(QObject* parent)
    : QStyledItemDelegate(parent),
      title_(textStyle(settings::UIInfo::nsMyUI("category_title_font"))),
      size_(textStyle(settings::UIInfo::nsMyUI("category_size_text_font"))),
      sizeBackground_(settings::UIUtil::themeColor("category_size_font")) {}

QRect CheckCellView::checkRectOf(const QRect& row) {
  const int mid = row.top() + row.height() / 2;
  return {row.left() + 8, mid - 9, 18, 18};
}

QSize CheckCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), rowHeight()};
}

void CheckCellView::paintBadge(QPainter& painter, const QRect& rect, const QString& text) const {
  painter.setPen(Qt::NoPen);
  painter.setBrush(sizeBackground_);
  painter.drawRoundedRect(rect, 4, 4);
  drawFittedLine(painter, rect, text, size_, 0.7, Qt::AlignCenter);
}

}  // namespace pages
