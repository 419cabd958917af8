#include "scanners/junk_file_module_info.h"

#include "platform/resources/bundle.h"
#include "scanners/junk_file_service.h"

namespace scanners {
namespace fs = platform::fs;

JunkFileModuleInfo::FileList JunkFileModuleInfo::getJunkFileFolderInfoList(const std::vector<model::FolderUrl>& urls,
                                                                           ProgressHandler progress,
                                                                           PercentHandler showPercent,
                                                                           const UrlFilter& filter) {
  FileList result;
  auto& [list, total] = result;
  const float share = urls.empty() ? 0.0f : 1.0f / float(urls.size());
  for (const model::FolderUrl& location : urls) {
    model::FolderInfoPtr node =
        filter ? filterFolderInfo(location, true, progress, filter) : folderInfo(location, true, progress);
    // A plain file stands for itself, and passes the filter like any entry.
    if (node && !node->isFolder && filter && !filter(node->url)) node = nullptr;
    if (node) {
      node->checked = location.checked;
      std::vector<model::FolderInfoPtr> entries = node->isFolder ? node->children : std::vector{node};
      const std::string locationText = node->url.absoluteString();
      for (model::FolderInfoPtr& entry : entries) {
        entry->findex = static_cast<int64_t>(list.size());
        list.push_back(std::move(entry));
        postProgress(progress, locationText, node->size);
      }
      total += node->size;
    }
    postPercent(showPercent, share);
  }
  return result;
}

std::optional<platform::Url> JunkFileModuleInfo::getPhotoslibraryPath(std::string_view photoPath) {
  auto entries = fs::contentsOfDirectory(JunkFileService::photoPath());
  if (!entries) return std::nullopt;
  std::optional<platform::Url> found;
  for (const fs::Entry& entry : *entries)
    if (entry.name.find(photoPath) != std::string::npos) found = entry.url();
  return found;
}

JunkFileModuleInfo::FileList JunkFileModuleInfo::getPhotoInfoList(const platform::Url& path, ProgressHandler progress,
                                                                  PercentHandler /*showPercent*/,
                                                                  const PictureFilter& filter, int64_t status) {
  FileList result;
  auto& [list, total] = result;
  const platform::IconRef icon = platform::Bundle::imageNamed("Photo_Junk");
  fs::Enumerator walker(path.path());
  while (walker.next()) {
    const fs::Entry* entry = walker.entry();
    if (!filter(entry) || entry == nullptr) continue;
    auto node = model::FolderInfo::make({
        .findex = static_cast<int64_t>(list.size()),
        .name = entry->name,
        .icon = icon,
        .size = entry->fileSize.value_or(0),
        .color = platform::Color{},
        .isFolder = false,
        .date = entry->contentModificationDate,
        .url = entry->url(),
        .isPackage = false,
        .children = {},
        .hidden = false,
        .checked = status,
        .dbNumber = {},
    });
    total += node->size;
    postProgress(progress, node->url.absoluteString(), node->size);
    list.push_back(std::move(node));
  }
  return result;
}

}  // namespace scanners
