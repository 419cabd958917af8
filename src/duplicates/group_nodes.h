#pragma once
// The nodes the Duplicate and Similar result lists are made of: a group's
// member files, read from their current resource values, and the placeholder
// group shown when a list has nothing else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/catalogue_records.h"
#include "model/folder_info.h"
#include "platform/fs/fs.h"

namespace duplicates {

// The bundle image "App_Cache", shown where a file's own icon is unknown.
inline constexpr std::string_view kDefaultIcon = "App_Cache";

// One file of a group, from the values read for it; a file that could not be
// read keeps its place with the name "file", size 0 and the current date.
// Unchecked, never a folder.
model::FolderInfoPtr memberNode(const std::string& path, const std::optional<platform::fs::Entry>& entry,
                                int64_t findex);

struct PlaceholderTexts {
  std::string_view cateName;
  std::string_view cateDesc;
  std::string_view fileName;
  std::string_view cateType;
  std::string_view icon;
};

// The one group a list shows when it has nothing else. Its texts are never
// translated: the pages recognise it by them. Its entry names no file at all
// (an empty URL, not the current folder), so nothing can remove through it.
model::Category placeholderCategory(const PlaceholderTexts& texts);

// True for the placeholder's entry, or any entry that names no file.
bool namesNoFile(const model::FolderInfo& node);

}  // namespace duplicates
