#include "pages/modules/detail/application_cell_view.h"

#include <QPainter>

#include "pages/framework/byte_count_text.h"
#include "pages/framework/category_dd.h"
#include "settings/ui_info.h"
#include "settings/widgets/ui_util.h"

namespace pages {

ApplicationCellView::ApplicationCellView(QObject* parent)
    : CategoryCellView(parent),
      name_(textStyle(settings::UIInfo::nsMyUI("category_title_font"))),
      path_(textStyle(settings::UIInfo::nsMyUI("category_description_font"))),
      size_(textStyle(settings::UIInfo::nsMyUI("category_size_text_font"))),
      sizeBackground_(settings::UIUtil::themeColor("category_size_font")) {}

void ApplicationCellView::paintCell(QPainter& painter, const QStyleOptionViewItem& option, CategoryDD& dd,
                                    const CategoryRow& row) const {
  const Layout l = layoutOf(option.rect);
  paintCheckBox(painter, l.check, row.state, option.widget);
  dd.imageOf(row).paint(&painter, l.image);
  drawLine(painter, l.title, QString::fromStdString(row.title), name_);
  QRect path = l.description;
  path.setWidth(l.title.width());  // a path needs the room a short description does not
  drawLine(painter, path, QString::fromStdString(row.description), path_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(sizeBackground_);
  painter.drawRoundedRect(l.size, 4, 4);
  drawLine(painter, l.size, QString::fromStdString(byteCountText(row.size)), size_, Qt::AlignCenter);
}

}  // namespace pages
