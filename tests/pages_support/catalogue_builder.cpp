#include "pages_support/catalogue_builder.h"

#include <fstream>
#include <stdexcept>

#include "model/app_module_service.h"
#include "platform/fs/url.h"

namespace pagetest {
namespace {

namespace fs = std::filesystem;

struct Maker {
  const std::optional<fs::path>& disk;

  model::FolderInfoPtr node(const FileSpec& planned, const fs::path& folder, int64_t position) const {
    const fs::path path = folder / planned.name;
    const bool isFolder = planned.isFolder || !planned.children.empty();
    auto info = model::FolderInfo::make({.findex = position,
                                         .name = planned.name,
                                         .size = planned.size,
                                         .isFolder = isFolder,
                                         .date = planned.date.value_or(platform::distantPast()),
                                         .url = platform::Url::fileURLWithPath(path.string(), isFolder),
                                         .checked = planned.checked});
    if (isFolder && disk) fs::create_directories(path);
    int64_t childSize = 0;
    for (size_t i = 0; i < planned.children.size(); ++i) {
      info->children.push_back(node(planned.children[i], path, static_cast<int64_t>(i)));
      childSize += info->children.back()->size;
    }
    if (!planned.children.empty()) info->size = childSize;
    if (!isFolder && disk) write(path, planned.size);
    return info;
  }

  static void write(const fs::path& path, int64_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (int64_t i = 0; i < size; ++i) out.put('x');
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
};

}  // namespace

CatalogueBuilder::CatalogueBuilder()
    : modules_(model::AppModuleService::appModules()),
      categories_(modules_.size()),
      without_(modules_.size(), false) {}

CatalogueBuilder& CatalogueBuilder::onDisk(fs::path folder) {
  disk_ = std::move(folder);
  return *this;
}

CatalogueBuilder& CatalogueBuilder::module(int64_t moduleIndex) {
  if (moduleIndex < 0 || moduleIndex >= static_cast<int64_t>(modules_.size()))
    throw std::out_of_range("no module " + std::to_string(moduleIndex));
  current_ = moduleIndex;
  return *this;
}

CatalogueBuilder& CatalogueBuilder::category(std::string title, std::vector<FileSpec> files, std::string image) {
  if (current_ < 0) throw std::logic_error("category() before module()");
  auto& list = categories_[static_cast<size_t>(current_)];
  if (!list) list.emplace();
  list->push_back({std::move(title), std::move(image), std::move(files)});
  return *this;
}

CatalogueBuilder& CatalogueBuilder::noCategories(int64_t moduleIndex) {
  module(moduleIndex);
  without_[static_cast<size_t>(moduleIndex)] = true;
  return *this;
}

std::vector<model::Module> CatalogueBuilder::build() const {
  std::vector<model::Module> modules = modules_;
  const Maker maker{disk_};
  const fs::path base = disk_.value_or(fs::path("/fixture"));
  for (size_t m = 0; m < modules.size(); ++m) {
    if (without_[m]) {
      modules[m].categories.reset();
      continue;
    }
    if (!categories_[m]) continue;
    std::vector<model::Category> list;
    for (const CategorySpec& planned : *categories_[m]) {
      model::Category category;
      category.title = planned.title;
      category.image = planned.image;
      category.url = {platform::Url::fileURLWithPath((base / planned.title).string(), true).absoluteString()};
      for (size_t i = 0; i < planned.files.size(); ++i) {
        category.files.push_back(maker.node(planned.files[i], base / planned.title, static_cast<int64_t>(i)));
        category.size += category.files.back()->size;
      }
      category.state = model::AppModuleService::calculateParentState(category.files);
      list.push_back(std::move(category));
    }
    modules[m].categories = std::move(list);
  }
  return modules;
}

void CatalogueBuilder::install() const { model::AppModuleService::setAppModulesForTesting(build()); }

}  // namespace pagetest
