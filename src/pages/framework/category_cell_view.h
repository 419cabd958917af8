#pragma once
// CategoryCellView paints every row of a category table (no widget per
// row): check box, picture, translated title and description, and the size
// on its badge (the parts shared with other check lists are CheckCellView's).
// The System Status and Extensions lists derive from it and replace the
// painting and the row height. Owned by its table; GUI thread only.
#include <string>

#include "pages/framework/check_cell_view.h"

namespace pages {

struct CategoryRow;
class CategoryDD;

class CategoryCellView : public CheckCellView {
  Q_OBJECT

 public:
  explicit CategoryCellView(QObject* parent = nullptr);

  struct Layout {
    QRect check, image, title, description, size;
  };
  static Layout layoutOf(const QRect& row);

  int rowHeight() const override { return 69; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  virtual void paintCell(QPainter& painter, const QStyleOptionViewItem& option, CategoryDD& dd,
                         const CategoryRow& row) const;
  // A stored title or description as shown: translated, since the
  // catalogue's texts are string-table keys.
  virtual QString shownText(const std::string& stored) const;

 private:
  TextStyle description_;
};

}  // namespace pages
