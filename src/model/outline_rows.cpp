#include "model/outline_rows.h"

namespace model {

void OutlineRows::reset(std::vector<FolderInfoPtr> files) {
  files_ = std::move(files);
  rows_.clear();
  rows_.resize(files_.size(), Row{nullptr, kNoRow, 0, 0});
  // Breadth first: each row's children are appended together, after every
  // row before them.
  for (size_t row = 0; row < rows_.size(); ++row) {
    const FolderInfo* node = sharedNode(row).get();  // held by the row, wherever rows_ moves
    rows_[row].firstChild = rows_.size();
    rows_[row].childCount = node->children.size();
    for (const auto& child : node->children) rows_.push_back({child, row, 0, 0});
  }
}

size_t OutlineRows::positionOf(size_t row) const {
  const size_t parent = rows_[row].parent;
  return parent == kNoRow ? row : row - rows_[parent].firstChild;
}

int OutlineRows::levelOf(size_t row) const {
  int level = 0;
  for (size_t up = rows_[row].parent; up != kNoRow; up = rows_[up].parent) ++level;
  return level;
}

bool OutlineRows::isCatalogued(size_t row, const std::vector<Category>& categories, int64_t categoryIndex) const {
  if (row >= rows_.size() || categoryIndex < 0 || static_cast<size_t>(categoryIndex) >= categories.size())
    return false;
  const FolderInfoPtr& self = sharedNode(row);
  const size_t parent = rows_[row].parent;
  const std::vector<FolderInfoPtr>& holder =
      parent == kNoRow ? categories[static_cast<size_t>(categoryIndex)].files : node(parent).children;
  const int64_t place = self->findex;
  if (place < 0 || static_cast<size_t>(place) >= holder.size() || holder[static_cast<size_t>(place)] != self)
    return false;
  return parent == kNoRow || isCatalogued(parent, categories, categoryIndex);
}

}  // namespace model
