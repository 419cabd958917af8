#pragma once
// The painted rows of the Extensions page (no widget per row).
// - ExtensionCategoryCellView: a category row without check box or count:
//   picture, translated title and description, size.
// - ExtensionDetailCellView: an item row without check box: icon, name,
//   path, size and date, the move button (its image tells where the item
//   lies: "ExtensionSelect" in its own folder, a press moves it aside;
//   "ExtensionUnSelect" aside, a press brings it back) and, while the pointer
//   is over the row, the reveal button.
// - ExtensionOutlineView: the item outline; a click on a row's move button
//   emits moveClicked (the page sends the move), the reveal button reveals.
// Owned by their views; GUI thread only.
#include "pages/framework/category_cell_view.h"
#include "pages/framework/detail_cell_view.h"
#include "pages/framework/detail_outline_view.h"

namespace pages {

class ExtensionCategoryCellView final : public CategoryCellView {
  Q_OBJECT

 public:
  using CategoryCellView::CategoryCellView;

 protected:
  void paintCell(QPainter& painter, const QStyleOptionViewItem& option, CategoryDD& dd,
                 const CategoryRow& row) const override;
};

class ExtensionDetailCellView final : public DetailCellView {
  Q_OBJECT

 public:
  using DetailCellView::DetailCellView;

  // The move button, left of the reveal button.
  static QRect moveRect(const QRect& row);
  // The picture the move button shows for an item at `path`.
  static const char* moveImageOf(const std::string& path);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ExtensionOutlineView final : public DetailOutlineView {
  Q_OBJECT

 public:
  explicit ExtensionOutlineView(QWidget* parent = nullptr);

 signals:
  void moveClicked(const QModelIndex& index);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace pages
