#pragma once
// The sort pop-up of a group table: keys "Name" and "Size" (tags 0, 1) and
// the directions "Ascending" and "Descending" with the page's own tags, the
// first marks on Name and Ascending. Titles are translated; items are told
// apart by their tags only. Choosing an item emits itemChosen(tag); the
// page moves the marks and sorts (chooseGroupSortItem). Owned by its page;
// GUI thread only.
#include <vector>

#include <QToolButton>

#include "pages/modules/duplicate/duplicate_page_logic.h"

class QAction;
class QMenu;

namespace pages::duplicate {

class GroupSortButton : public QToolButton {
  Q_OBJECT

 public:
  explicit GroupSortButton(const GroupSortTags& tags, QWidget* parent = nullptr);

  const GroupSortTags& tags() const { return tags_; }
  // Re-reads the titles in the current language.
  void retitle();
  std::vector<SortMenuItem> items() const;
  void setItems(const std::vector<SortMenuItem>& items);
  QAction* actionWithTag(int tag) const;

 signals:
  void itemChosen(int tag);

 private:
  GroupSortTags tags_;
  QMenu* menu_;
  std::vector<QAction*> actions_;
};

}  // namespace pages::duplicate
