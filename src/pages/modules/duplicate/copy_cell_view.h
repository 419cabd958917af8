#pragma once
// CopyCellView paints the copies of the current group in the Duplicate and
// Similar result pages: the rows of every file outline, with a path line
// that names the copy's folder. Where the line is short, the folder is cut
// in the part it shares with the group's other copies, so that where it
// differs from them stays in view; the file name has the line above, the
// whole row's width up to a wide row (the date goes to the tool tip then).
// The page hands the cell the group's copies each time it shows a group.
// Owned by the copies' outline; GUI thread only.
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "pages/framework/detail_cell_view.h"

namespace pages::duplicate {

class CopyCellView : public DetailCellView {
  Q_OBJECT

 public:
  // Rows narrower than this show no date: the name takes the whole line.
  static constexpr int kCompactBelow = 640;

  explicit CopyCellView(QObject* parent = nullptr) : DetailCellView(parent) {}

  // The group's copies: where each one's folder differs from the others'.
  void setCopies(const std::vector<model::FolderInfoPtr>& copies);

 protected:
  QString pathLineOf(const model::FolderInfo& node, int width, const QFont& font) const override;
  Layout rowLayout(const QRect& row) const override;

 private:
  // Each copy's distinct folder start (the nodes are only compared).
  std::unordered_map<const model::FolderInfo*, size_t> starts_;
};

}  // namespace pages::duplicate
