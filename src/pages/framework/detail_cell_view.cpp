#include "pages/framework/detail_cell_view.h"

#include <chrono>

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "pages/framework/byte_count_text.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/dialogs.h"
#include "pages/framework/list_text.h"
#include "pages/framework/workspace.h"
#include "settings/ui_info.h"
#include "settings/widgets/ui_util.h"
#include "shell/bundle_image.h"

namespace pages {
namespace {

QString dateText(platform::Date date) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void drawText(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(rect, static_cast<int>(align) | Qt::TextSingleLine,
                   QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

}  // namespace

DetailCellView::DetailCellView(QObject* parent) : QStyledItemDelegate(parent) {
  auto style = [](const char* key) {
    const settings::MyUI myui = settings::UIInfo::nsMyUI(key);
    return Style{settings::UIUtil::font(myui), settings::UIUtil::textColor(myui)};
  };
  title_ = style("table_title_font");
  size_ = style("table_size_font");
  path_ = style("table_path_font");
  date_ = style("table_date_font");
}

DetailCellView::Layout DetailCellView::layoutOf(const QRect& row) {
  const int h = row.height();
  const int mid = row.top() + h / 2;
  Layout l;
  l.check = QRect(row.left() + 4, mid - 9, 18, 18);
  l.icon = QRect(l.check.right() + 8, mid - 14, 28, 28);
  const int textLeft = l.icon.right() + 8;
  l.reveal = QRect(row.right() - 30, mid - 12, 24, 24);
  l.date = QRect(l.reveal.left() - 8 - 120, row.top() + 4, 120, h / 2 - 4);
  l.size = QRect(l.reveal.left() - 8 - 120, mid, 120, h / 2 - 4);
  const int textRight = l.date.left() - 8;
  l.title = QRect(textLeft, row.top() + 4, std::max(0, textRight - textLeft), h / 2 - 4);
  l.path = QRect(textLeft, mid, std::max(0, textRight - textLeft), h / 2 - 4);
  return l;
}

QSize DetailCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), DetailDD::kRowHeight};
}

void DetailCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  auto* dd = qobject_cast<const DetailDD*>(index.model());
  const model::FolderInfo* node = dd ? dd->nodeAt(index) : nullptr;
  if (node == nullptr) return;
  const Layout l = layoutOf(option.rect);
  painter->save();

  if (dd->levelOf(index) <= 1) {
    QStyleOptionButton box;
    box.rect = l.check;
    box.state = QStyle::State_Enabled;
    box.state |= node->checked == model::kChecked         ? QStyle::State_On
                 : node->checked == model::kPartlyChecked ? QStyle::State_NoChange
                                                          : QStyle::State_Off;
    QWidget* widget = const_cast<QWidget*>(option.widget);
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
  }
  QIcon icon = const_cast<DetailDD*>(dd)->iconOf(*node);
  if (icon.isNull()) {
    // No icon theme on this desktop (or none for the type): the style's own.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    icon = style->standardIcon(node->children.empty() && !node->isFolder ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
  }
  icon.paint(painter, l.icon);

  const std::string path = node->url.path();
  drawText(*painter, l.title, QString::fromStdString(listText(node->name).shown), title_.font, title_.color);
  drawText(*painter, l.path, QString::fromStdString(listText(path).shown), path_.font, path_.color);
  drawText(*painter, l.size, QString::fromStdString(byteCountText(node->size)), size_.font, size_.color,
           Qt::AlignRight | Qt::AlignVCenter);
  drawText(*painter, l.date, dateText(node->date), date_.font, date_.color, Qt::AlignRight | Qt::AlignVCenter);

  if (hovered_.isValid() && hovered_ == index) {
    painter->drawPixmap(l.reveal, shell::bundleImage("SearchButtonIconActive"));
  }
  painter->restore();
}

bool DetailCellView::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
  auto* dd = qobject_cast<const DetailDD*>(index.model());
  const model::FolderInfo* node = dd ? dd->nodeAt(index) : nullptr;
  if (event == nullptr || node == nullptr || event->type() != QEvent::ToolTip)
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  const Layout l = layoutOf(option.rect);
  QString tip;
  if (l.title.contains(event->pos())) tip = QString::fromStdString(node->name);
  if (l.path.contains(event->pos())) tip = QString::fromStdString(node->url.path());
  if (tip.isEmpty()) {
    QToolTip::hideText();
    return true;
  }
  QToolTip::showText(event->globalPos(), tip, view);
  return true;
}

void DetailCellView::showFolder(const std::string& path, QWidget* parent) {
  if (Workspace::current().revealFile(path)) return;
  // Shown as it stands, in every interface language.
  Dialogs::current().runModal(parent, DialogText{QStringLiteral("ERROR"), QStringLiteral("This file can not be opened!"),
                                                 {QStringLiteral("OK")}, QStringLiteral("AppIcon")});
}

}  // namespace pages
