#include "pages/modules/extensions/extension_cells.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <chrono>

#include "pages/framework/byte_count_text.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/detail_dd.h"
#include "pages/modules/extensions/move_target.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"

namespace pages {
namespace {

using settings::L;

QString dateText(platform::Date date) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

void ExtensionCategoryCellView::paintCell(QPainter& painter, const QStyleOptionViewItem& option, CategoryDD& dd,
                                          const CategoryRow& row) const {
  Layout l = layoutOf(option.rect);
  // No check box: the picture takes its place.
  const int shift = l.image.left() - l.check.left();
  l.image.translate(-shift, 0);
  l.title.setLeft(l.title.left() - shift);
  l.description.setLeft(l.description.left() - shift);
  dd.imageOf(row).paint(&painter, l.image);
  drawLine(painter, l.title, L(row.title), textStyle(settings::UIInfo::nsMyUI("category_title_font")));
  drawLine(painter, l.description, L(row.description),
           textStyle(settings::UIInfo::nsMyUI("category_description_font")));
  painter.setPen(Qt::NoPen);
  painter.setBrush(settings::UIUtil::themeColor("category_size_font"));
  painter.drawRoundedRect(l.size, 4, 4);
  drawLine(painter, l.size, QString::fromStdString(byteCountText(row.size)),
           textStyle(settings::UIInfo::nsMyUI("category_size_text_font")), Qt::AlignCenter);
}

QRect ExtensionDetailCellView::moveRect(const QRect& row) {
  // Square and larger than the reveal button: the switch drawn in it is
  // wider than high.
  const QRect reveal = layoutOf(row).reveal;
  constexpr int kSide = 36;
  return QRect(reveal.left() - 8 - kSide, reveal.center().y() - kSide / 2, kSide, kSide);
}

const char* ExtensionDetailCellView::moveImageOf(const std::string& path) {
  return liesInDisplayFolder(path) ? "ExtensionUnSelect" : "ExtensionSelect";
}

void ExtensionDetailCellView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  auto* dd = qobject_cast<const DetailDD*>(index.model());
  const model::FolderInfo* node = dd ? dd->nodeAt(index) : nullptr;
  if (node == nullptr) return;
  Layout l = layoutOf(option.rect);
  const QRect move = moveRect(option.rect);
  // No check box: the icon takes its place; date and size make room for
  // the move button.
  const int shift = l.icon.left() - l.check.left();
  l.icon.translate(-shift, 0);
  l.title.setLeft(l.title.left() - shift);
  l.path.setLeft(l.path.left() - shift);
  const int room = l.size.right() - (move.left() - 8);
  l.date.translate(-room, 0);
  l.size.translate(-room, 0);
  l.title.setRight((l.date.isEmpty() ? move.left() : l.date.left()) - 8);
  l.path.setRight(l.size.left() - 8);

  painter->save();
  QIcon icon = const_cast<DetailDD*>(dd)->iconOf(*node);
  if (icon.isNull()) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    icon = style->standardIcon(node->isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
  }
  icon.paint(painter, l.icon);
  const std::string path = node->url.path();
  const TextStyle title = textStyle(settings::UIInfo::nsMyUI("table_title_font"));
  drawPathLine(*painter, l.title, QString::fromStdString(node->name), title);
  drawPathLine(*painter, l.path, QString::fromStdString(path), textStyle(settings::UIInfo::nsMyUI("table_path_font")));
  drawLine(*painter, l.size, QString::fromStdString(byteCountText(node->size)),
           textStyle(settings::UIInfo::nsMyUI("table_size_font")), Qt::AlignRight | Qt::AlignVCenter);
  drawLine(*painter, l.date, dateText(node->date), textStyle(settings::UIInfo::nsMyUI("table_date_font")),
           Qt::AlignRight | Qt::AlignVCenter);
  painter->drawPixmap(move, shell::bundleImage(moveImageOf(path)));
  if (hoveredRow().isValid() && hoveredRow() == index)
    painter->drawPixmap(l.reveal, shell::bundleImage("SearchButtonIconActive"));
  painter->restore();
}

ExtensionOutlineView::ExtensionOutlineView(QWidget* parent) : DetailOutlineView(parent) {
  setCellView(new ExtensionDetailCellView(this));
}

void ExtensionOutlineView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid()) {
    const QPoint at = event->position().toPoint();
    if (ExtensionDetailCellView::moveRect(visualRect(index)).contains(at)) {
      event->accept();
      emit moveClicked(index);
      return;
    }
    // Rows have no check box: a click there is an ordinary click.
    if (DetailCellView::layoutOf(visualRect(index)).check.contains(at)) {
      QTreeView::mousePressEvent(event);
      return;
    }
  }
  DetailOutlineView::mousePressEvent(event);
}

}  // namespace pages
