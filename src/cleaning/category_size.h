#pragma once
// The size a category of a module's results shows for its entries. A scan
// sets it this way when it builds the category, and the clean sets it again
// the same way for each category whose entries it changed, so the figures
// agree before and after a clean:
//   - a Duplicate group shows one copy's size (its first copy's);
//   - a Similar group shows what would go beside the picture kept (every
//     member but the first);
//   - any other category shows the sum of its entries.
// An empty list is 0 in every module.
#include <cstdint>
#include <vector>

#include "model/folder_info.h"

namespace cleaning {

int64_t categorySize(int64_t moduleIndex, const std::vector<model::FolderInfoPtr>& files);

}  // namespace cleaning
