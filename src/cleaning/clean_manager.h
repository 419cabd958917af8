#pragma once
// A CleanManager is the record of one module clean. The clean pass creates it,
// records in it what left which list (removed in-process, found gone, handed
// to the helper tool), and makes it the receiver of the clean's helper
// requests, one per category; the XPC client and the steps posted to the main
// queue share it, and it dies with the last of them.
//
// It counts finished categories and completes the clean exactly once, where
// the count reaches the total: one main-queue step brings the catalogue up to
// date and then tells the page done(), or installErrorAndDeleteFile() when
// the helper tool could not be installed. Entries are recorded by node
// identity, so the update finds them wherever they stand by then. An entry
// handed to the helper counts as removed only once the helper has reported
// it; what it did not report stays listed with its check mark.
//
// Every record is guarded by the manager's one lock: the pass writes from its
// global-queue task while helper callbacks arrive on the connection's queue.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "cleaning/delete_files_progress_protocol.h"
#include "model/folder_info.h"

namespace cleaning {

class CleanManager final : public DeleteFilesProgressProtocol,
                           public std::enable_shared_from_this<CleanManager> {
 public:
  using FolderInfoPtr = model::FolderInfoPtr;
  // (parent, child) of a child entry.
  using ChildRef = std::pair<FolderInfoPtr, FolderInfoPtr>;

  CleanManager(int64_t moduleIndex, int64_t totalCategoryNumber, std::shared_ptr<CleanProtocol> cleanService);

  // --- written by the clean pass ---
  // An entry removed in-process (counted) or found gone (not counted). A
  // child names its parent; a top-level entry passes no parent.
  void recordRemoved(int64_t categoryIndex, FolderInfoPtr node, FolderInfoPtr parent, int64_t size,
                     bool counted);
  // An entry the helper tool is asked to remove, under its URL string. True
  // when this clean has not handed that string over yet, so the caller sends
  // it; false when an earlier record already did: that request's report then
  // settles this record too (at once when the file has been reported gone).
  // A file is counted once, however many records name it.
  bool recordHelperBound(int64_t categoryIndex, const std::string& url, FolderInfoPtr node,
                         FolderInfoPtr parent, int64_t size);
  // A fully checked entry of a "Localization" category: it stays on disk and
  // leaves its list once none of the children handled for it is left.
  void recordLocalizationParent(int64_t categoryIndex, FolderInfoPtr parent,
                                std::vector<FolderInfoPtr> handledChildren);
  // A category that needed no helper request is finished.
  void countCategory();

  // --- the helper requests' receiver (connection's queue) ---
  void installFail(const std::string& error) override;
  void processed(const std::string& url, int64_t size) override;
  void finished(bool result, const std::vector<std::string>& errorFiles) override;

  // What leaves the catalogue, taken (and emptied) by the update.
  struct Removals {
    std::vector<FolderInfoPtr> files;     // top-level entries
    std::vector<ChildRef> children;       // children, with their parents
    std::vector<std::pair<FolderInfoPtr, std::vector<FolderInfoPtr>>> localizationParents;
  };
  Removals takeRemovals();

  int64_t moduleIndex() const { return moduleIndex_; }
  int64_t removedNumber() const;
  int64_t removedSize() const;

 private:
  struct Pending {
    int64_t categoryIndex;
    FolderInfoPtr node;
    FolderInfoPtr parent;
  };

  // Files `node` in the top-level list of its category, or with its parent.
  static void addRemoval(int64_t categoryIndex, const FolderInfoPtr& parent,
                         std::map<int64_t, std::vector<FolderInfoPtr>>& files,
                         std::map<int64_t, std::vector<ChildRef>>& children, const FolderInfoPtr& node);
  // Counts one finished category; true for the call that reaches the total.
  bool countLocked();
  void complete();
  void post(std::function<void(CleanProtocol&)> call) const;

  const int64_t moduleIndex_;
  const int64_t totalCategoryNumer_;
  const std::shared_ptr<CleanProtocol> cleanService_;

  mutable std::mutex mutex_;
  int64_t cleanNumber_ = 0;
  bool completed_ = false;
  bool result_ = true;
  std::vector<std::string> errorFiles_;
  std::optional<std::string> installError_;

  std::map<int64_t, std::vector<FolderInfoPtr>> commonCleanRemoveFolderDict_;
  std::map<int64_t, std::vector<ChildRef>> commonCleanChildrenRemoveFolderDict_;
  std::map<int64_t, std::vector<FolderInfoPtr>> helperToolRemoveFolderDict_;
  std::map<int64_t, std::vector<ChildRef>> helperToolChildrenRemoveFolderDict_;
  std::vector<std::pair<FolderInfoPtr, std::vector<FolderInfoPtr>>> localizationParents_;
  std::unordered_map<std::string, int64_t> allFilePathAndSize_;
  std::unordered_map<std::string, std::vector<Pending>> pending_;
  std::unordered_set<std::string> reportedGone_;  // URL strings the helper reported removed

  int64_t commonCleanFileNumber_ = 0;
  int64_t commonCleanFileSize_ = 0;
  int64_t helperFileNumber_ = 0;  // reported removed by the helper
  int64_t helperFileSize_ = 0;
};

}  // namespace cleaning
