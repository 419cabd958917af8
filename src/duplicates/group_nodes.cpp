/*
 * Builds the records that result lists show: a node per member file, and a placeholder group whose
 * single entry is told from real files by its empty path.
 */
#include "duplicates/group_nodes.h"

#include <chrono>

#include "platform/resources/bundle.h"

namespace duplicates {

// Each field read from `entry` has its own fallback, so an absent entry still yields a complete
// node, and an entry without a size counts as 0. The URL comes from `path` either way.
model::FolderInfoPtr memberNode(const std::string& path, const std::optional<platform::fs::Entry>& entry,
                                int64_t findex) {
  return model::FolderInfo::make({
      .findex = findex,
      .name = entry ? entry->name : "file",
      .icon = entry ? entry->effectiveIcon() : platform::Bundle::imageNamed(kDefaultIcon),
      .size = entry ? entry->fileSize.value_or(0) : 0,
      .color = platform::Color{},
      .isFolder = false,
      .date = entry ? entry->contentModificationDate : std::chrono::system_clock::now(),
      .url = platform::Url::fileURLWithPath(path),
      .isPackage = false,
      .children = {},
      .hidden = false,
      .checked = model::kUnchecked,
      .dbNumber = {},
  });
}

model::Category placeholderCategory(const PlaceholderTexts& texts) {
  auto entry = model::FolderInfo::make({
      .findex = 0,
      .name = std::string(texts.fileName),
      .icon = platform::Bundle::imageNamed(texts.icon),
      .size = 0,
      .color = platform::Color{},
      .isFolder = false,
      .date = std::chrono::system_clock::now(),
      .url = platform::Url(),
      .isPackage = false,
      .children = {},
      .hidden = false,
      .checked = model::kUnchecked,
      .dbNumber = {},
  });
  // `files` holds one entry although the size is 0, so counting files gives 1 here, not 0.
  return model::Category{
      .title = std::string(texts.cateName),
      .image = std::string(texts.icon),
      .size = 0,
      .description = std::string(texts.cateDesc),
      .url = model::FolderUrl{.url = ""},
      .urls = {},
      .type = std::string(texts.cateType),
      .files = {entry},
      .state = model::kUnchecked,
      .realImage = std::nullopt,
      .finder = 0,
  };
}

// Looks at the path, not the texts: an unreadable member named "file" keeps its path and gives
// false.
bool namesNoFile(const model::FolderInfo& node) { return node.url.path().empty(); }

}  // namespace duplicates
