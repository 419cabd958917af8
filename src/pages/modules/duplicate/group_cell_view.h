#pragma once
// GroupCellView paints every row of a group table (no widget per row): the
// check box showing the group's live state, the group's picture, its title
// on the row's whole width (GroupDD's label, whole wherever the line holds
// it), and below it the folder that tells a group from others of the same
// title, the size of one copy and the number of copies, the last two on
// badges (the common parts are CheckCellView's). It serves as
// both the Duplicate cell ("duplicateCell") and the Similar cell
// ("similarCell"). Owned by its table; GUI thread only.
#include "pages/framework/check_cell_view.h"
#include "pages/modules/duplicate/distinct_text.h"

namespace pages::duplicate {

class GroupCellView : public CheckCellView {
  Q_OBJECT

 public:
  explicit GroupCellView(QObject* parent = nullptr);

  struct Layout {
    QRect check, image, title, place, size, childNumber;
  };
  static Layout layoutOf(const QRect& row);

  // The label's lines as a row in `row` paints them.
  QString shownTitle(const GroupLabel& label, const QRect& row) const;
  QString shownPlace(const GroupLabel& label, const QRect& row) const;

  int rowHeight() const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  GroupLines linesOf(const GroupLabel& label, const QRect& row) const;

  TextStyle place_;
};

using DuplicateCellView = GroupCellView;
using SimilarCellView = GroupCellView;

}  // namespace pages::duplicate
