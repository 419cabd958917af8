#pragma once
// DetailCellView paints every row of a file outline (no widget per row):
// check box, icon, name, size, date, path and, while the pointer is over the
// row, the reveal button. Long names and paths are cut to 40 UTF-16 units
// with "..."; their tool tips hold the whole text. Rows below level 1 carry
// no check box (they cannot be addressed in the catalogue).
//
// showFolder() is the reveal button's action: the file is shown in the file
// manager through pages::Workspace, and when that fails the alert "ERROR" /
// "This file can not be opened!" (shown as it stands, untranslated). The
// Privacy list's cell overrides it. Owned by its outline view; GUI thread.
#include <string>

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include "model/folder_info.h"
#include "pages/framework/cell_painting.h"

namespace pages {

class DetailDD;

// Shows the file in the file manager; when that fails, the alert "ERROR" /
// "This file can not be opened!" (shown as it stands, untranslated). What
// every list's reveal button does.
void revealOrAlert(const std::string& path, QWidget* parent);

class DetailCellView : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit DetailCellView(QObject* parent = nullptr);

  // Where each part of a row lies, from the row's rectangle.
  struct Layout {
    QRect check, icon, title, size, date, path, reveal;
  };
  // Rows narrower than this leave the date out (kept in the tool tip).
  static constexpr int kCompactBelow = 440;
  // A cell whose names need more room may leave the date out up to a wider
  // row; the check box and the reveal button stay where they are.
  static Layout layoutOf(const QRect& row, int compactBelow = kCompactBelow);
  // The width of the date and size column.
  static int dateColumnWidth();

  // The reveal kind a derived cell reads; the base never does.
  int selectOpenFileKind = 0;

  // The row under the pointer, whose reveal button shows.
  void setHoveredRow(const QModelIndex& index) { hovered_ = index; }
  const QPersistentModelIndex& hoveredRow() const { return hovered_; }

  virtual void showFolder(const std::string& path, QWidget* parent);

  // The title and path lines a row in `row` paints, cut to their places.
  struct ShownLines {
    QString title, path;
  };
  ShownLines shownLines(const model::FolderInfo& node, const QRect& row) const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  // The title a row shows and its tool tip: the node's name here.
  virtual QString titleOf(const model::FolderInfo& node) const;
  // The row's tool tip: where the item is, whole (its full path, or its full
  // address), else its title.
  virtual QString tipOf(const model::FolderInfo& node) const;
  QString tipOf(const model::FolderInfo& node, const Layout& layout) const;
  // The path line as it fits `width` in `font`: the node's path cut in its
  // middle here.
  virtual QString pathLineOf(const model::FolderInfo& node, int width, const QFont& font) const;
  // Where the painted parts of a row lie: layoutOf() here. The check box and
  // the reveal button stay where layoutOf() puts them (clicks are found there).
  virtual Layout rowLayout(const QRect& row) const { return layoutOf(row); }

 private:
  TextStyle title_, size_, path_, date_;
  QPersistentModelIndex hovered_;
};

}  // namespace pages
