#include "pages/modules/privacy/privacy_cell_view.h"

#include <QApplication>
#include <QPainter>

#include "pages/framework/byte_count_text.h"
#include "pages/framework/dialogs.h"
#include "pages/framework/workspace.h"
#include "pages/modules/privacy/privacy_detail_dd.h"
#include "platform/gui/workspace.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"
#include "shell/bundle_image.h"

namespace pages {
namespace {

using settings::L;

const model::FolderInfo* nodeOf(const QModelIndex& index, const PrivacyDetailDD** dd) {
  *dd = qobject_cast<const PrivacyDetailDD*>(index.model());
  return *dd ? (*dd)->nodeAt(index) : nullptr;
}

// Shown as it stands, in every interface language.
void showError(QWidget* parent, const char* text) {
  Dialogs::current().runModal(parent, DialogText{QStringLiteral("ERROR"), QString::fromLatin1(text),
                                                 {QStringLiteral("OK")}, QStringLiteral("AppIcon")});
}

}  // namespace

PrivacyCellView::PrivacyCellView(QObject* parent)
    : DetailCellView(parent),
      title_(textStyle(settings::UIInfo::nsMyUI("table_title_font"))),
      small_(textStyle(settings::UIInfo::nsMyUI("table_size_font"))) {}

QString PrivacyCellView::titleOf(const model::FolderInfo& node) const {
  return L(node.name);
}

QString PrivacyCellView::tipOf(const model::FolderInfo& node) const {
  // A downloaded file by its path, a searched address whole, a visit by its
  // name (the address itself).
  if (node.url.absoluteString().empty()) return titleOf(node);
  return QString::fromStdString(node.url.isFileURL() ? node.url.path() : node.url.absoluteString());
}

DetailCellView::Layout PrivacyCellView::rowLayout(const QRect& row) const {
  constexpr int kMore = 30;
  Layout l = layoutOf(row);
  if (l.date.isEmpty()) return l;  // a compact row: no date column to widen
  l.date.setLeft(l.date.left() - kMore);
  l.size.setLeft(l.size.left() - kMore);
  l.title.setRight(l.title.right() - kMore);
  l.path.setRight(l.path.right() - kMore);
  return l;
}

void PrivacyCellView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const PrivacyDetailDD* dd = nullptr;
  const model::FolderInfo* node = nodeOf(index, &dd);
  if (node == nullptr) return;
  const Layout l = rowLayout(option.rect);
  const LinkRule& rule = dd->linkRuleOf(*node);
  painter->save();

  paintCheckBox(*painter, l.check, node->checked, option.widget, boxesEnabled_);
  QIcon icon = const_cast<PrivacyDetailDD*>(dd)->iconOf(*node);
  if (icon.isNull()) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    icon = style->standardIcon(node->children.empty() ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
  }
  icon.paint(painter, l.icon);

  // A kind's name is words, made smaller to fit; an entry's is an address or
  // a file, cut in its middle.
  if (dd->levelOf(index) == 0)
    drawFittedLine(*painter, l.title, titleOf(*node), title_);
  else
    drawPathLine(*painter, l.title, titleOf(*node), title_);
  drawPathLine(*painter, l.path, QString::fromStdString(node->url.path()), small_);
  drawLine(*painter, l.size, QString::fromStdString(byteCountText(node->size)), small_,
           Qt::AlignRight | Qt::AlignVCenter);
  drawLine(*painter, l.date, listDateText(node->date), small_, Qt::AlignRight | Qt::AlignVCenter);

  if (rule.show && hoveredRow().isValid() && hoveredRow() == index)
    painter->drawPixmap(l.reveal, shell::bundleImage("SearchButtonIconActive"));
  painter->restore();
}

void PrivacyCellView::showFolder(const std::string& /*path*/, QWidget* parent) {
  const PrivacyDetailDD* dd = nullptr;
  const model::FolderInfo* node = nodeOf(hoveredRow(), &dd);
  if (node == nullptr) return;
  const LinkRule rule = dd->linkRuleOf(*node);  // a copy: the alert may reset the rows
  if (!rule.show) return;
  if (rule.selectOpenFileKind != 0) {
    if (!Workspace::current().revealFile(rule.path)) showError(parent, "This file can not be opened!");
    return;
  }
  if (!platform::gui::openWebLink(rule.path)) showError(parent, "This url can not be opened!");
}

}  // namespace pages
