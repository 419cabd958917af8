#pragma once
// The rows of the Uninstall application list: the category row's look
// (check box, icon, name, path, size) with the name and the path shown as
// they are, since they are data and not texts of the string table. Owned by
// its table; GUI thread only.
#include "pages/framework/category_cell_view.h"

namespace pages {

class ApplicationCellView : public CategoryCellView {
  Q_OBJECT

 public:
  explicit ApplicationCellView(QObject* parent = nullptr);

 protected:
  void paintCell(QPainter& painter, const QStyleOptionViewItem& option, CategoryDD& dd,
                 const CategoryRow& row) const override;

 private:
  TextStyle name_, path_, size_;
  QColor sizeBackground_;
};

}  // namespace pages
