#pragma once
// CategoryCellView paints every row of a category table (no widget per
// row): check box, picture, translated title and description, and the size
// on its themed background. The System Status and Extensions lists derive
// from it and replace the painting and the row height. Owned by its table;
// GUI thread only.
#include <string>

#include <QColor>
#include <QStyledItemDelegate>

#include "pages/framework/cell_painting.h"

namespace pages {

struct CategoryRow;
class CategoryDD;

class CategoryCellView : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit CategoryCellView(QObject* parent = nullptr);

  struct Layout {
    QRect check, image, title, description, size;
  };
  static Layout layoutOf(const QRect& row);

  virtual int rowHeight() const { return 69; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  virtual void paintCell(QPainter& painter, const QStyleOptionViewItem& option, CategoryDD& dd,
                         const CategoryRow& row) const;
  // A stored title or description as shown: translated, since the
  // catalogue's texts are string-table keys.
  virtual QString shownText(const std::string& stored) const;

 private:
  TextStyle title_, description_, size_;
  QColor sizeBackground_;
};

}  // namespace pages
