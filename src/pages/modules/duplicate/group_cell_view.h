#pragma once
// GroupCellView paints every row of a group table (no widget per row): the
// check box showing the group's live state, the group's picture, its title
// cut to 22 UTF-16 units, the size of one copy and the number of copies,
// the last two on the theme's "category_size_font" background. It serves as
// both the Duplicate cell ("duplicateCell") and the Similar cell
// ("similarCell"). Owned by its table; GUI thread only.
#include <QColor>
#include <QStyledItemDelegate>

#include "pages/framework/cell_painting.h"

namespace pages::duplicate {

class GroupCellView : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit GroupCellView(QObject* parent = nullptr);

  struct Layout {
    QRect check, image, title, size, childNumber;
  };
  static Layout layoutOf(const QRect& row);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  TextStyle title_, size_;
  QColor sizeBackground_;
};

using DuplicateCellView = GroupCellView;
using SimilarCellView = GroupCellView;

}  // namespace pages::duplicate
