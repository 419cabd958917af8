#include "cleaning/module_clean_service.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cleaning/folder_info_helper_tool.h"
#include "model/app_module_service.h"
#include "model/folder_info_removal.h"
#include "platform/core/dispatch.h"
#include "platform/fs/fs.h"

namespace cleaning {
namespace {

using model::FolderInfoPtr;
namespace dispatch = platform::dispatch;

// What the pass needs of one entry, read on the main queue: pages change
// `checked` there while the pass runs.
struct EntrySnapshot {
  FolderInfoPtr node;
  int64_t checked = model::kUnchecked;
  platform::Url url;
  int64_t size = 0;
  std::vector<EntrySnapshot> children;
};

struct CategorySnapshot {
  int64_t state = model::kUnchecked;
  std::string type;
  std::vector<EntrySnapshot> files;
};

EntrySnapshot snapshotOf(const FolderInfoPtr& node, bool withChildren) {
  EntrySnapshot entry{node, node->checked, node->url, node->size, {}};
  if (!withChildren) return entry;
  entry.children.reserve(node->children.size());
  for (const auto& child : node->children) entry.children.push_back(snapshotOf(child, false));
  return entry;
}

std::vector<CategorySnapshot> takeSnapshot(int64_t moduleIndex) {
  std::vector<CategorySnapshot> snapshot;
  auto& modules = model::AppModuleService::appModules();
  if (moduleIndex < 0 || moduleIndex >= static_cast<int64_t>(modules.size())) return snapshot;
  const auto& categories = modules[static_cast<size_t>(moduleIndex)].categories;
  if (!categories) return snapshot;
  for (const auto& category : *categories) {
    CategorySnapshot copy{category.state, category.type, {}};
    if (category.state != model::kUnchecked)
      for (const auto& file : category.files) copy.files.push_back(snapshotOf(file, true));
    snapshot.push_back(std::move(copy));
  }
  return snapshot;
}

// Placeholders ("~/.nonepath", group rows) name no file and are never removed.
bool hasRealPath(const platform::Url& url) {
  if (!url.isFileURL()) return false;
  const std::string path = url.path();
  return !path.empty() && path.front() == '/';
}

// The URL strings one category hands to the helper, each once.
class HelperBatch {
 public:
  void add(const std::string& url) {
    if (seen_.insert(url).second) urls_.push_back(url);
  }
  bool empty() const { return urls_.empty(); }
  const std::vector<std::string>& urls() const { return urls_; }

 private:
  std::vector<std::string> urls_;
  std::unordered_set<std::string> seen_;
};

class CleanPass {
 public:
  CleanPass(int64_t moduleIndex, std::shared_ptr<CleanProtocol> service, std::vector<CategorySnapshot> categories)
      : service_(std::move(service)),
        categories_(std::move(categories)),
        manager_(std::make_shared<CleanManager>(moduleIndex, static_cast<int64_t>(categories_.size()), service_)) {}

  void run() {
    const size_t n = categories_.size();
    if (n == 0) {
      // Nothing to count: the manager completes on the spot.
      manager_->countCategory();
      return;
    }
    for (size_t ci = 0; ci < n; ++ci) runCategory(static_cast<int64_t>(ci), categories_[ci], n);
  }

 private:
  void runCategory(int64_t ci, const CategorySnapshot& category, size_t n) {
    HelperBatch batch;
    if (category.state != model::kUnchecked) {
      const size_t m = category.files.size();
      for (size_t fi = 0; fi < m; ++fi) {
        const EntrySnapshot& entry = category.files[fi];
        if (entry.checked == model::kChecked) {
          if (category.type == "Localization")
            cleanLocalization(ci, entry, batch);
          else
            removeEntry(ci, entry, nullptr, batch);
        } else if (entry.checked == model::kPartlyChecked) {
          cleanChildren(ci, entry, batch);
        }
        // The fraction of the whole clean done so far.
        float done = (static_cast<float>(ci) + static_cast<float>(fi + 1) / static_cast<float>(m)) /
                     static_cast<float>(n);
        post([done](CleanProtocol& page) { page.showPercent(done); });
      }
    }
    if (batch.empty()) return manager_->countCategory();
    FolderInfoHelperTool::helpterToolDeleteFiles(batch.urls(), manager_);
  }

  // The application entry stays on disk; only its checked children go.
  void cleanLocalization(int64_t ci, const EntrySnapshot& entry, HelperBatch& batch) {
    std::vector<FolderInfoPtr> handled = cleanChildren(ci, entry, batch);
    manager_->recordLocalizationParent(ci, entry.node, std::move(handled));
  }

  std::vector<FolderInfoPtr> cleanChildren(int64_t ci, const EntrySnapshot& parent, HelperBatch& batch) {
    std::vector<FolderInfoPtr> handled;
    for (const auto& child : parent.children) {
      if (child.checked != model::kChecked) continue;
      if (removeEntry(ci, child, parent.node, batch)) handled.push_back(child.node);
    }
    return handled;
  }

  // False for an entry that names no file and was left alone.
  bool removeEntry(int64_t ci, const EntrySnapshot& entry, const FolderInfoPtr& parent, HelperBatch& batch) {
    if (!hasRealPath(entry.url)) return false;
    const std::string path = entry.url.path();
    if (model::FolderInfoRemoval::deleteFile(entry.url)) {
      manager_->recordRemoved(ci, entry.node, parent, entry.size, true);
      post([path, size = entry.size](CleanProtocol& page) { page.progress(path, size); });
      return true;
    }
    if (platform::fs::fileExists(path)) {
      // Recorded before the request goes out, so its first report finds it.
      manager_->recordHelperBound(ci, entry.url.absoluteString(), entry.node, parent, entry.size);
      batch.add(entry.url.absoluteString());
      return true;
    }
    manager_->recordRemoved(ci, entry.node, parent, entry.size, false);
    post([path](CleanProtocol& page) { page.progress(path, 0); });
    return true;
  }

  void post(std::function<void(CleanProtocol&)> call) const {
    if (!service_) return;
    dispatch::mainQueue()->async([service = service_, call = std::move(call)] { call(*service); });
  }

  std::shared_ptr<CleanProtocol> service_;
  std::vector<CategorySnapshot> categories_;
  std::shared_ptr<CleanManager> manager_;
};

void renumber(std::vector<FolderInfoPtr>& nodes) {
  for (size_t k = 0; k < nodes.size(); ++k) nodes[k]->findex = static_cast<int64_t>(k);
}

int64_t sizeOf(const std::vector<FolderInfoPtr>& nodes) {
  int64_t total = 0;
  for (const auto& node : nodes) total += node->size;
  return total;
}

void eraseIn(std::vector<FolderInfoPtr>& nodes, const std::unordered_set<FolderInfoPtr>& gone) {
  std::erase_if(nodes, [&](const FolderInfoPtr& node) { return gone.count(node) != 0; });
}

// Children first: a parent's size is its remaining children's.
void cleanChildrenFile(const CleanManager::Removals& removals) {
  std::unordered_map<FolderInfoPtr, std::unordered_set<FolderInfoPtr>> byParent;
  for (const auto& [parent, child] : removals.children) byParent[parent].insert(child);
  for (auto& [parent, gone] : byParent) {
    eraseIn(parent->children, gone);
    renumber(parent->children);
    parent->size = sizeOf(parent->children);
  }
}

void cleanFile(int64_t moduleIndex, const CleanManager::Removals& removals) {
  std::unordered_set<FolderInfoPtr> gone(removals.files.begin(), removals.files.end());
  for (const auto& [parent, handled] : removals.localizationParents) {
    const bool anyLeft = std::any_of(handled.begin(), handled.end(), [&](const FolderInfoPtr& child) {
      return std::find(parent->children.begin(), parent->children.end(), child) != parent->children.end();
    });
    if (!anyLeft) gone.insert(parent);
  }
  auto& modules = model::AppModuleService::appModules();
  if (moduleIndex < 0 || moduleIndex >= static_cast<int64_t>(modules.size())) return;
  auto& categories = modules[static_cast<size_t>(moduleIndex)].categories;
  if (!categories) return;
  for (auto& category : *categories) {
    eraseIn(category.files, gone);
    renumber(category.files);
    category.size = sizeOf(category.files);
  }
}

}  // namespace

void ModuleCleanService::cleanModule(int64_t moduleIndex, std::shared_ptr<CleanProtocol> cleanService) {
  auto start = [moduleIndex, cleanService = std::move(cleanService)] {
    auto pass = std::make_shared<CleanPass>(moduleIndex, cleanService, takeSnapshot(moduleIndex));
    dispatch::globalQueue()->async([pass] { pass->run(); });
  };
  if (dispatch::isMainThread()) return start();
  dispatch::mainQueue()->async(std::move(start));
}

void ModuleCleanService::updateModuleCategoryAndDetail(const std::shared_ptr<CleanManager>& cleanManager) {
  const CleanManager::Removals removals = cleanManager->takeRemovals();
  cleanChildrenFile(removals);
  cleanFile(cleanManager->moduleIndex(), removals);
}

}  // namespace cleaning
