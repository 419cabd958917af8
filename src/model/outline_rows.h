#pragma once
// OutlineRows is the row table of a checkable file outline, taken when the
// list is loaded: the top-level files (rows 0 ... topCount()-1, in the order
// given) and below each node its children as they were then, every depth.
// Each row holds its node, so nothing a scan or a clean does to the
// catalogue frees a node a list still shows, and the rows keep the shape
// the view was told until the next reset(), whatever the clean erased.
//
// Before a row's box writes the catalogue, isCatalogued() tells whether the
// row's node is still the entry the catalogue holds at the place the node
// names (its findex in its category, or among its parent's children, up to
// the top): a list left over from older results, or a row a clean took out,
// addresses nothing.
//
// Not thread-safe: one list's, on the main queue (the nodes are the
// catalogue's).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/catalogue_records.h"
#include "model/folder_info.h"

namespace model {

class OutlineRows {
 public:
  static constexpr size_t kNoRow = static_cast<size_t>(-1);

  // Rows of `files` and everything below them; the old rows go.
  void reset(std::vector<FolderInfoPtr> files);

  const std::vector<FolderInfoPtr>& files() const { return files_; }
  size_t topCount() const { return files_.size(); }
  size_t size() const { return rows_.size(); }

  FolderInfo& node(size_t row) const { return *sharedNode(row); }
  const FolderInfoPtr& sharedNode(size_t row) const { return row < files_.size() ? files_[row] : rows_[row].node; }
  // kNoRow for a top-level row.
  size_t parentOf(size_t row) const { return rows_[row].parent; }
  size_t childCount(size_t row) const { return rows_[row].childCount; }
  // The row of child `k` of `row` (k < childCount(row)).
  size_t childOf(size_t row, size_t k) const { return rows_[row].firstChild + k; }
  // Position among its parent's children at the reset (top level: in files()).
  size_t positionOf(size_t row) const;
  // 0 for a top-level row, 1 for its child, and so on.
  int levelOf(size_t row) const;

  // Whether the row's node, and each of its ancestors, is the catalogue's
  // entry at its place in category `categoryIndex` of `categories`.
  bool isCatalogued(size_t row, const std::vector<Category>& categories, int64_t categoryIndex) const;

 private:
  struct Row {
    FolderInfoPtr node;  // a child's; a top-level row's node is in files_
    size_t parent;
    size_t firstChild;  // children are contiguous rows
    size_t childCount;
  };

  std::vector<FolderInfoPtr> files_;
  std::vector<Row> rows_;
};

}  // namespace model
