#include "cleaning/category_size.h"

#include "model/module_index.h"

namespace cleaning {
namespace {

int64_t sumOf(std::vector<model::FolderInfoPtr>::const_iterator first,
              std::vector<model::FolderInfoPtr>::const_iterator last) {
  int64_t total = 0;
  for (; first != last; ++first) total += (*first)->size;
  return total;
}

}  // namespace

int64_t categorySize(int64_t moduleIndex, const std::vector<model::FolderInfoPtr>& files) {
  if (files.empty()) return 0;
  switch (moduleIndex) {
    case model::module_index::kDuplicate: return files.front()->size;
    case model::module_index::kSimilar: return sumOf(files.begin() + 1, files.end());
    default: return sumOf(files.begin(), files.end());
  }
}

}  // namespace cleaning
