#pragma once
// The records of the module catalogue: a `Module` per sidebar row, its
// `Feature` lines and its `Category` rows. All three are values: a category
// read out of the catalogue is a copy, and a change reaches the catalogue only
// when written in place through AppModuleService::appModules(). The
// `FolderInfo` nodes inside a category's `files` are shared, so a change to a
// node is seen by every holder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/folder_info.h"
#include "platform/core/types.h"

namespace model {

struct Feature {
  std::string image;
  std::string description;
};

struct Category {
  std::string title;
  std::string image;        // picture name in the bundle, shown when realImage is absent
  int64_t size = 0;         // bytes of what the category holds; set by the scanners
  std::string description;
  FolderUrl url;            // the empty location when the catalogue gives none
  std::vector<FolderUrl> urls;
  std::string type = "Folder";  // kind word read by the module's scanner
  std::vector<FolderInfoPtr> files;
  int64_t state = kUnchecked;
  std::optional<platform::IconRef> realImage;  // supplied at run time by the module
  std::optional<int64_t> finder;               // position a scanner gave the category
};

struct Module {
  std::string title;
  std::string image;
  std::string tab;  // "Header" marks a section-header row
  std::string description;
  std::vector<Feature> features;
  // The loader always stores a list; scanners may replace it. Absent means
  // "no categories".
  std::optional<std::vector<Category>> categories;

  bool isHeader() const { return tab == "Header"; }
};

}  // namespace model
