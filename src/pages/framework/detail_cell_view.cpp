#include "pages/framework/detail_cell_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "pages/framework/byte_count_text.h"
#include "pages/framework/cell_painting.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/dialogs.h"
#include "pages/framework/workspace.h"
#include "settings/ui_info.h"
#include "shell/bundle_image.h"

namespace pages {
DetailCellView::DetailCellView(QObject* parent)
    : QStyledItemDelegate(parent),
      title_(textStyle(settings::UIInfo::nsMyUI("table_title_font"))),
      size_(textStyle(settings::UIInfo::nsMyUI("table_size_font"))),
      path_(textStyle(settings::UIInfo::nsMyUI("table_path_font"))),
      date_(textStyle(settings::UIInfo::nsMyUI("table_date_font"))) {}

int DetailCellView::dateColumnWidth() {
  // As wide as a date and a large size need, no wider: the rest is the
  // name's and the path's. The theme's fonts do not change during a run.
  static const int width = [] {
    const QFont date = textStyle(settings::UIInfo::nsMyUI("table_date_font")).font;
    const QFont size = textStyle(settings::UIInfo::nsMyUI("table_size_font")).font;
    return std::max(QFontMetrics(date).horizontalAdvance(QStringLiteral("0000-00-00 00:00")),
                    QFontMetrics(size).horizontalAdvance(QStringLiteral("000.00 MB"))) + 6;
  }();
  return width;
}

DetailCellView::Layout DetailCellView::layoutOf(const QRect& row, int compactBelow) {
  const int h = row.height();
  const int mid = row.top() + h / 2;
  Layout l;
  l.check = QRect(row.left() + 4, mid - 9, 18, 18);
  l.icon = QRect(l.check.right() + 8, mid - 14, 28, 28);
  const int textLeft = l.icon.right() + 8;
  l.reveal = QRect(row.right() - 30, mid - 12, 24, 24);
  const int column = dateColumnWidth();
  if (row.width() < compactBelow) {
    // A narrow list (the copies beside a preview): the name takes the whole
    // line, the size shares the path's, and the date is left to the tool tip.
    const int sizeWidth = column * 3 / 4;
    l.size = QRect(l.reveal.left() - 8 - sizeWidth, mid, sizeWidth, h / 2 - 4);
    l.title = QRect(textLeft, row.top() + 4, std::max(0, l.reveal.left() - 8 - textLeft), h / 2 - 4);
    l.path = QRect(textLeft, mid, std::max(0, l.size.left() - 8 - textLeft), h / 2 - 4);
    return l;
  }
  l.date = QRect(l.reveal.left() - 8 - column, row.top() + 4, column, h / 2 - 4);
  l.size = QRect(l.reveal.left() - 8 - column, mid, column, h / 2 - 4);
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
  const Layout l = rowLayout(option.rect);
  painter->save();

  if (dd->levelOf(index) <= 1) paintCheckBox(*painter, l.check, node->checked, option.widget);
  QIcon icon = const_cast<DetailDD*>(dd)->iconOf(*node);
  if (icon.isNull()) {
    // No icon theme on this desktop (or none for the type): the style's own.
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    icon = style->standardIcon(node->children.empty() && !node->isFolder ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
  }
  icon.paint(painter, l.icon);

  const ShownLines lines = shownLines(*node, option.rect);
  drawLine(*painter, l.title, lines.title, title_);
  drawLine(*painter, l.path, lines.path, path_);
  drawLine(*painter, l.size, QString::fromStdString(byteCountText(node->size)), size_, Qt::AlignRight | Qt::AlignVCenter);
  drawLine(*painter, l.date, listDateText(node->date), date_, Qt::AlignRight | Qt::AlignVCenter);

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
  const Layout l = rowLayout(option.rect);
  QString tip;
  if (l.title.contains(event->pos()) || l.path.contains(event->pos())) tip = tipOf(*node, l);
  if (tip.isEmpty()) {
    QToolTip::hideText();
    return true;
  }
  QToolTip::showText(event->globalPos(), tip, view);
  return true;
}

DetailCellView::ShownLines DetailCellView::shownLines(const model::FolderInfo& node, const QRect& row) const {
  const Layout l = rowLayout(row);
  return {middleElided(titleOf(node), title_.font, l.title.width()), pathLineOf(node, l.path.width(), path_.font)};
}

QString DetailCellView::titleOf(const model::FolderInfo& node) const { return QString::fromStdString(node.name); }

QString DetailCellView::pathLineOf(const model::FolderInfo& node, int width, const QFont& font) const {
  return middleElided(QString::fromStdString(node.url.path()), font, width);
}

QString DetailCellView::tipOf(const model::FolderInfo& node) const {
  const std::string path = node.url.path();
  return path.empty() ? titleOf(node) : QString::fromStdString(path);
}

QString DetailCellView::tipOf(const model::FolderInfo& node, const Layout& layout) const {
  // A compact row shows no date: the tool tip has it.
  if (layout.date.isEmpty()) return tipOf(node) + QLatin1Char('\n') + listDateText(node.date);
  return tipOf(node);
}

void DetailCellView::showFolder(const std::string& path, QWidget* parent) { revealOrAlert(path, parent); }

void revealOrAlert(const std::string& path, QWidget* parent) {
  if (Workspace::current().revealFile(path)) return;
  // Shown as it stands, in every interface language.
  Dialogs::current().runModal(parent, DialogText{QStringLiteral("ERROR"), QStringLiteral("This file can not be opened!"),
                                                 {QStringLiteral("OK")}, QStringLiteral("AppIcon")});
}

}  // namespace pages
