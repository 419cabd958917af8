// Checked-state propagation between categories, files and their children.
#include "model/app_module_service.h"

namespace model {
namespace {

bool inRange(int64_t index, size_t size) { return index >= 0 && static_cast<uint64_t>(index) < size; }

}  // namespace

int64_t AppModuleService::calculateParentState(const std::vector<FolderInfoPtr>& files) {
  if (files.empty()) return kUnchecked;
  int64_t folded = 0;
  for (const auto& node : files) {
    if (folded == kPartlyChecked || node->checked == kPartlyChecked)
      folded = kPartlyChecked;
    else
      folded += node->checked;
  }
  if (folded == 0) return kUnchecked;
  if (folded == static_cast<int64_t>(files.size())) return kChecked;
  return kPartlyChecked;
}

void AppModuleService::updateState(int64_t state, int64_t moduleIndex, int64_t categoryIndex,
                                   std::optional<int64_t> fileIndex, std::optional<int64_t> childrenIndex) {
  std::vector<Category>* categories = AppModuleService::categories(moduleIndex);
  if (!categories || !inRange(categoryIndex, categories->size())) return;
  Category& category = (*categories)[static_cast<size_t>(categoryIndex)];

  if (!fileIndex) {
    category.state = state;
    return;
  }

  if (*fileIndex == -1) {
    for (auto& file : category.files) {
      if (!childrenIndex) {
        file->checked = state;
      } else if (*childrenIndex == -1) {
        for (auto& child : file->children) child->checked = state;
        file->checked = state;
      }
    }
  } else {
    if (!inRange(*fileIndex, category.files.size())) return;
    FolderInfo& file = *category.files[static_cast<size_t>(*fileIndex)];
    if (!childrenIndex) {
      file.checked = state;
    } else if (*childrenIndex == -1) {
      for (auto& child : file.children) child->checked = state;
      if (!file.children.empty()) file.checked = calculateParentState(file.children);
    } else {
      if (!inRange(*childrenIndex, file.children.size())) return;
      file.children[static_cast<size_t>(*childrenIndex)]->checked = state;
      file.checked = calculateParentState(file.children);
    }
  }
  category.state = calculateParentState(category.files);
}

void AppModuleService::updateStates(int64_t state, int64_t moduleIndex, int64_t categoryIndex,
                                    const std::vector<int64_t>& fileIndices, bool withChildren) {
  auto& modules = appModules();
  if (!inRange(moduleIndex, modules.size())) return;
  auto& categories = modules[static_cast<size_t>(moduleIndex)].categories;
  if (!categories || !inRange(categoryIndex, categories->size())) return;
  Category& category = (*categories)[static_cast<size_t>(categoryIndex)];
  for (int64_t fileIndex : fileIndices) {
    if (!inRange(fileIndex, category.files.size())) continue;
    FolderInfo& file = *category.files[static_cast<size_t>(fileIndex)];
    if (withChildren && !file.children.empty()) {
      for (auto& child : file.children) child->checked = state;
      file.checked = calculateParentState(file.children);
    } else {
      file.checked = state;
    }
  }
  category.state = calculateParentState(category.files);
}

}  // namespace model
