#include "cleaning/clean_manager.h"

#include "cleaning/install_error.h"
#include "cleaning/module_clean_service.h"
#include "platform/core/dispatch.h"

namespace cleaning {

CleanManager::CleanManager(int64_t moduleIndex, int64_t totalCategoryNumber,
                           std::shared_ptr<CleanProtocol> cleanService)
    : moduleIndex_(moduleIndex), totalCategoryNumer_(totalCategoryNumber), cleanService_(std::move(cleanService)) {}

void CleanManager::addRemoval(int64_t categoryIndex, const FolderInfoPtr& parent,
                                  std::map<int64_t, std::vector<FolderInfoPtr>>& files,
                                  std::map<int64_t, std::vector<ChildRef>>& children, const FolderInfoPtr& node) {
  if (parent)
    children[categoryIndex].emplace_back(parent, node);
  else
    files[categoryIndex].push_back(node);
}

void CleanManager::recordRemoved(int64_t categoryIndex, FolderInfoPtr node, FolderInfoPtr parent, int64_t size,
                                 bool counted) {
  std::lock_guard lock(mutex_);
  addRemoval(categoryIndex, parent, commonCleanRemoveFolderDict_, commonCleanChildrenRemoveFolderDict_, node);
  if (!counted) return;
  commonCleanFileNumber_ += 1;
  commonCleanFileSize_ += size;
}

bool CleanManager::recordHelperBound(int64_t categoryIndex, const std::string& url, FolderInfoPtr node,
                                     FolderInfoPtr parent, int64_t size) {
  std::lock_guard lock(mutex_);
  if (reportedGone_.count(url) != 0) {
    // Another category's request has removed it already: it leaves this list
    // as well, without being counted again.
    addRemoval(categoryIndex, parent, helperToolRemoveFolderDict_, helperToolChildrenRemoveFolderDict_, node);
    return false;
  }
  const bool first = allFilePathAndSize_.emplace(url, size).second;
  pending_[url].push_back({categoryIndex, std::move(node), std::move(parent)});
  return first;
}

void CleanManager::recordLocalizationParent(int64_t categoryIndex, FolderInfoPtr parent,
                                            std::vector<FolderInfoPtr> handledChildren) {
  (void)categoryIndex;
  std::lock_guard lock(mutex_);
  localizationParents_.emplace_back(std::move(parent), std::move(handledChildren));
}

void CleanManager::countCategory() {
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    last = countLocked();
  }
  if (last) complete();
}

bool CleanManager::countLocked() {
  if (completed_) return false;
  cleanNumber_ += 1;
  if (cleanNumber_ < totalCategoryNumer_) return false;
  completed_ = true;
  return true;
}

void CleanManager::processed(const std::string& url, int64_t size) {
  (void)size;  // the size shown is the one recorded when the file was handed over
  int64_t recorded = 0;
  {
    std::lock_guard lock(mutex_);
    if (auto it = allFilePathAndSize_.find(url); it != allFilePathAndSize_.end()) recorded = it->second;
    // Every record under this string names the same file, now gone; the
    // file counts once.
    if (auto it = pending_.find(url); it != pending_.end() && !completed_) {
      for (auto& entry : it->second)
        addRemoval(entry.categoryIndex, entry.parent, helperToolRemoveFolderDict_, helperToolChildrenRemoveFolderDict_,
                   entry.node);
      pending_.erase(it);
      reportedGone_.insert(url);
      helperFileNumber_ += 1;
      helperFileSize_ += recorded;
    }
  }
  post([url, recorded](CleanProtocol& page) { page.progress(url, recorded); });
}

void CleanManager::finished(bool result, const std::vector<std::string>& errorFiles) {
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    if (completed_) return;
    result_ = result_ && result;
    errorFiles_.insert(errorFiles_.end(), errorFiles.begin(), errorFiles.end());
    last = countLocked();
  }
  if (last) complete();
}

void CleanManager::installFail(const std::string& error) {
  bool last = false;
  {
    std::lock_guard lock(mutex_);
    if (completed_) return;
    result_ = false;
    // One report per clean: the first failure's reason stands for all. The
    // page shows the reason's text from its language bundle.
    if (!installError_) installError_ = helperFailureMessage(error);
    last = countLocked();
  }
  if (last) complete();
}

CleanManager::Removals CleanManager::takeRemovals() {
  std::lock_guard lock(mutex_);
  Removals removals;
  for (auto* dict : {&helperToolRemoveFolderDict_, &commonCleanRemoveFolderDict_})
    for (auto& [index, nodes] : *dict) removals.files.insert(removals.files.end(), nodes.begin(), nodes.end());
  for (auto* dict : {&helperToolChildrenRemoveFolderDict_, &commonCleanChildrenRemoveFolderDict_})
    for (auto& [index, refs] : *dict) removals.children.insert(removals.children.end(), refs.begin(), refs.end());
  removals.localizationParents = std::move(localizationParents_);
  helperToolRemoveFolderDict_.clear();
  commonCleanRemoveFolderDict_.clear();
  helperToolChildrenRemoveFolderDict_.clear();
  commonCleanChildrenRemoveFolderDict_.clear();
  localizationParents_.clear();
  return removals;
}

int64_t CleanManager::removedNumber() const {
  std::lock_guard lock(mutex_);
  return commonCleanFileNumber_ + helperFileNumber_;
}

int64_t CleanManager::removedSize() const {
  std::lock_guard lock(mutex_);
  return commonCleanFileSize_ + helperFileSize_;
}

void CleanManager::post(std::function<void(CleanProtocol&)> call) const {
  if (!cleanService_) return;
  platform::dispatch::mainQueue()->async([service = cleanService_, call = std::move(call)] { call(*service); });
}

void CleanManager::complete() {
  platform::dispatch::mainQueue()->async([self = shared_from_this()] {
    ModuleCleanService::updateModuleCategoryAndDetail(self);
    if (!self->cleanService_) return;
    bool result = false;
    std::vector<std::string> errorFiles;
    std::optional<std::string> installError;
    {
      std::lock_guard lock(self->mutex_);
      result = self->result_;
      errorFiles = self->errorFiles_;
      installError = self->installError_;
    }
    if (installError)
      self->cleanService_->installErrorAndDeleteFile(*installError, self->removedNumber(), self->removedSize());
    else
      self->cleanService_->done(result, errorFiles, self->removedNumber(), self->removedSize());
  });
}

}  // namespace cleaning
