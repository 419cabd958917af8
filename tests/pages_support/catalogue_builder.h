#pragma once
// Catalogue content written in code for page tests. It starts from the main
// bundle's catalogue (the twelve modules with their titles, pictures and
// texts); the first category given to a module replaces the module's
// categories. Files are FolderInfo nodes numbered by position (findex), a
// category's size is the sum of its files and its state follows their check
// marks. Paths are "/fixture/<category>/<name>" and exist nowhere, unless
// onDisk(folder) was called: then they lie below that folder and are made
// (files of their size, folders with their children) when the catalogue is
// built. Main queue only (it reads and writes the catalogue).
//
//   CatalogueBuilder()
//       .module(model::module_index::kJunkFile)
//       .category("User Cache", {{.name = "a.log", .size = 10, .checked = 1},
//                                {.name = "thumbs", .children = {{.name = "1.png", .size = 3}}}})
//       .install();
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/catalogue_records.h"
#include "platform/core/types.h"

namespace pagetest {

struct FileSpec {
  std::string name = {};
  int64_t size = 0;  // of a folder: the sum of its children when it has any
  int64_t checked = 0;
  std::optional<platform::Date> date = std::nullopt;
  std::vector<FileSpec> children = {};  // any child makes the entry a folder
  bool isFolder = false;
};

class CatalogueBuilder {
 public:
  CatalogueBuilder();

  // Files are made below `folder` (created as needed) at build().
  CatalogueBuilder& onDisk(std::filesystem::path folder);
  // Categories added next go to this module.
  CatalogueBuilder& module(int64_t moduleIndex);
  CatalogueBuilder& category(std::string title, std::vector<FileSpec> files = {}, std::string image = {});
  // The module has no category list at all.
  CatalogueBuilder& noCategories(int64_t moduleIndex);

  std::vector<model::Module> build() const;
  // build(), then makes it the catalogue.
  void install() const;

 private:
  struct CategorySpec {
    std::string title;
    std::string image;
    std::vector<FileSpec> files;
  };
  std::vector<model::Module> modules_;
  std::vector<std::optional<std::vector<CategorySpec>>> categories_;  // per module; nullopt: untouched
  std::vector<bool> without_;
  std::optional<std::filesystem::path> disk_;
  int64_t current_ = -1;
};

}  // namespace pagetest
