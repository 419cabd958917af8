#include "model/folder_info_removal.h"


#include "platform/core/dispatch.h"
#include "platform/fs/deletable.h"
#include "platform/fs/no_follow_fs.h"

namespace model {

bool FolderInfoRemoval::deleteFile(const platform::Url& url) {
  const std::string path = url.path();
  if (!platform::isDeletableFile(path)) return false;
  return platform::nofollow::removeItemAtPath(path) == 0;
}

void FolderInfoRemoval::asyncGetFolderSize(const platform::Url& url, std::function<void(int64_t)> doneCalculating) {
  namespace dispatch = platform::dispatch;
  dispatch::globalQueue()->async([url, done = std::move(doneCalculating)]() mutable {
    int64_t size = FolderInfo::getFolderSize(url);
    dispatch::mainQueue()->async([size, done = std::move(done)] { done(size); });
  });
}

void FolderInfoRemoval::asyncGetFolderUsageWithFilter(
    const platform::Url& url, FolderInfo::UrlFilter filter,
    std::function<void(std::map<std::string, int64_t>)> doneCalculating) {
  namespace dispatch = platform::dispatch;
  dispatch::globalQueue()->async([url, filter = std::move(filter), done = std::move(doneCalculating)]() mutable {
    auto usage = FolderInfo::getFolderUsageWithFilter(url, filter);
    dispatch::mainQueue()->async([usage = std::move(usage), done = std::move(done)] { done(usage); });
  });
}

std::pair<std::vector<FolderInfoPtr>, int64_t> FolderInfoRemoval::folderInfoList(
    const std::vector<FolderUrl>& urls, FolderInfo::ProgressHandler progress, FolderInfo::PercentHandler showPercent) {
  std::vector<FolderInfoPtr> list;
  int64_t total = 0;
  const float share = urls.empty() ? 0.0f : 1.0f / static_cast<float>(urls.size());
  auto append = [&list](const FolderInfoPtr& node) {
    node->findex = static_cast<int64_t>(list.size());
    list.push_back(node);
  };
  for (const auto& location : urls) {
    FolderInfoPtr node;
    if (location.type == "Folder" || location.type == "File") {
      node = FolderInfo::folderInfo(location, location.type == "Folder", progress);
      if (node) {
        node->checked = location.checked;
        append(node);
      }
    } else if (location.type == "Children") {
      node = FolderInfo::folderInfo(location, true, progress);
      if (node)
        for (const auto& child : node->children) append(child);
    }
    if (showPercent) platform::dispatch::mainQueue()->async([showPercent, share] { showPercent(share); });
    if (node) total += node->size;
  }
  return {std::move(list), total};
}

}  // namespace model
