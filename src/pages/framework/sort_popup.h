#pragma once
// The sort pop-up of a detail page: a button with a menu of checkable items
// in two groups, the keys "Name", "Size", "Date" (tags 0, 1, 2) and the
// directions "Ascending", "Descending" (tags 5, 6 unless the page names
// others). Titles are translated;
// the items are told apart by their tags only. Choosing an item emits
// itemChosen(tag); the page's sort operation then moves the check marks and
// sorts (RightTopViewController::sort). Owned by its page; GUI thread only.
#include <vector>

#include <QToolButton>

#include "pages/framework/row_order.h"

class QAction;
class QMenu;

namespace pages {

class SortPopup : public QToolButton {
  Q_OBJECT

 public:
  // `withDate`: the file outline's pop-up; categories have no date.
  explicit SortPopup(bool withDate = true, QWidget* parent = nullptr, SortDirectionTags directions = {});

  // Re-reads the titles in the current language.
  void retitle();

  std::vector<SortMenuItem> items() const;
  void setItems(const std::vector<SortMenuItem>& items);
  QAction* actionWithTag(int tag) const;
  // Does what a click on the item does.
  void choose(int tag);

 signals:
  void itemChosen(int tag);

 private:
  SortDirectionTags directions_;
  QMenu* menu_;
  std::vector<QAction*> actions_;
};

}  // namespace pages
