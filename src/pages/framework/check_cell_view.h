#pragma once
// CheckCellView is what the painted rows of the check lists share (the
// category rows of the detail pages, the group rows of the Duplicate and
// Similar pages): the check box at the row's left edge, a fixed row height,
// the title style and the size badges on the theme's "category_size_font"
// background. Subclasses paint their own rows. Owned by its table; GUI
// thread only.
#include <QColor>
#include <QStyledItemDelegate>

#include "pages/framework/cell_painting.h"

namespace pages {

class CheckCellView : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // Where a row drawn in `row` shows its check box; the tables hit-test
  // clicks with the same rectangle.
  static QRect checkRectOf(const QRect& row);

  virtual int rowHeight() const = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  explicit CheckCellView(QObject* parent = nullptr);

  const TextStyle& titleStyle() const { return title_; }
  // A size or count centred on a rounded badge.
  void paintBadge(QPainter& painter, const QRect& rect, const QString& text) const;

 private:
  TextStyle title_, size_;
  QColor sizeBackground_;
};

}  // namespace pages
