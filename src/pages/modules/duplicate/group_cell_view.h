#pragma once
// GroupCellView paints every row of a group table (no widget per row): the
// check box showing the group's live state, the group's picture, its label
// (GroupDD's, cut where it does not tell the group from the others), the
// size of one copy and the number of copies, the last two on badges (the
// common parts are CheckCellView's). It serves as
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
    QRect check, image, title, size, childNumber;
  };
  static Layout layoutOf(const QRect& row);

  // The label as a row in `row` paints it.
  QString shownTitle(const GroupLabel& label, const QRect& row) const;

  int rowHeight() const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

using DuplicateCellView = GroupCellView;
using SimilarCellView = GroupCellView;

}  // namespace pages::duplicate
