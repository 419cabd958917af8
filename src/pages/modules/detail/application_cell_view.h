#pragma once
// The rows of the Uninstall application list: the category row's look
// (check box, icon, name, path, size) with the name and the path shown as
// they are, since they are data and not texts of the string table. Owned by
// its table; GUI thread only.
#include <string>

#include "pages/framework/category_cell_view.h"

namespace pages {

class ApplicationCellView : public CategoryCellView {
 public:
  using CategoryCellView::CategoryCellView;

 protected:
  QString shownText(const std::string& stored) const override { return QString::fromStdString(stored); }
};

}  // namespace pages
