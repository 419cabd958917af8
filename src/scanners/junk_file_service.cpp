#include "scanners/junk_file_service.h"

#include "cleaning/module_clean_service.h"
#include "platform/fs/deletable.h"
#include "platform/fs/system_path.h"
#include "scanners/junk_file_module_info.h"
#include "scanners/junk_log_names.h"
#include "scanners/junk_trash.h"
#include "scanners/scan_shares.h"

namespace scanners {
namespace {

bool isRegularFile(const platform::fs::Entry* values) { return values != nullptr && values->isRegularFile; }

void settleState(model::Category& category) {
  if (category.state == model::kPartlyChecked) category.state = model::kUnchecked;
}

// The category's locations (its single one, else its list), each taking the
// category's state.
std::vector<model::FolderUrl> settledLocations(model::Category& category) {
  settleState(category);
  if (!category.url.url.empty()) {
    category.url.checked = category.state;
    return {category.url};
  }
  for (model::FolderUrl& location : category.urls) location.checked = category.state;
  return category.urls;
}

// Fills the category with what the walk of each location gives, one list
// numbered from 0; one percentage step per location, adding up to 1.
template <typename Walk>
void fillFromLocations(model::Category& category, const std::vector<model::FolderUrl>& locations,
                       const PercentHandler& showPercent, Walk walk) {
  category.files.clear();
  category.size = 0;
  float sent = 0.0f;
  for (size_t k = 0; k < locations.size(); ++k) {
    if (model::FolderInfoPtr node = walk(locations[k]); node && node->isFolder) {
      for (model::FolderInfoPtr& entry : node->children) {
        entry->findex = static_cast<int64_t>(category.files.size());
        category.files.push_back(std::move(entry));
      }
      category.size += node->size;
    }
    const float share = k + 1 == locations.size() ? 1.0f - sent : 1.0f / float(locations.size());
    sent += share;
    postPercent(showPercent, share);
  }
  if (locations.empty()) postPercent(showPercent, 1.0f);
}

}  // namespace

std::string JunkFileService::photoPath() { return platform::homeDirectory() + "/Pictures"; }

void JunkFileService::scan(ProgressHandler progress, PercentHandler showPercent, DoneHandler done) {
  auto categories = copyCategories(moduleIndex);
  const size_t count = categories ? categories->size() : 0;
  auto shares = ScanShares::make(showPercent, count);

  postPercent(showPercent, 0.0f);
  postProgress(progress, "", 0);
  for (size_t i = 0; i < count; ++i) {
    model::Category& category = (*categories)[i];
    if (category.type == "Photo") {
      scanPhoto(category, progress, shares->category(i));
    } else if (category.type == "System_Cache") {
      scanSystemCache(category, progress, shares->category(i));
    } else if (category.type == "Log") {
      scanLogs(category, progress, shares->category(i));
    } else if (category.type == "Trash") {
      scanTrash(category, progress, shares->category(i));
    } else {
      scanFolder(category, progress, shares->category(i));
    }
    shares->close(i);
  }
  if (count == 0) shares->close(0);
  publishCategories(moduleIndex, std::move(categories), std::move(done));
}

void JunkFileService::scanFolder(model::Category& category, ProgressHandler progress, PercentHandler showPercent,
                                 const model::FolderInfo::UrlFilter& filter) {
  settleState(category);
  if (!category.url.url.empty()) {
    category.url.checked = category.state;
    model::FolderInfoPtr node = model::FolderInfo::folderInfo(category.url, true, progress);
    category.files.clear();
    category.size = 0;
    if (node) {
      // A plain file stands for itself.
      category.files = node->isFolder ? node->children : std::vector{node};
      category.size = node->size;
    }
    postPercent(showPercent, 1.0f);
    return;
  }
  if (category.urls.empty()) {
    category.files.clear();
    category.size = 0;
    postPercent(showPercent, 1.0f);
    return;
  }
  for (model::FolderUrl& location : category.urls) location.checked = category.state;
  auto [files, size] =
      JunkFileModuleInfo::getJunkFileFolderInfoList(category.urls, std::move(progress), std::move(showPercent), filter);
  category.files = std::move(files);
  category.size = size;
}

void JunkFileService::scanPhoto(model::Category& category, ProgressHandler progress, PercentHandler showPercent) {
  const std::optional<platform::Url> library = JunkFileModuleInfo::getPhotoslibraryPath("photoslibrary");
  settleState(category);

  JunkFileModuleInfo::FileList found;
  auto& [files, size] = found;
  auto addCacheFolder = [&](std::string_view component) {
    const platform::Url folder = library->appendingPathComponent(component, true);
    auto [more, moreSize] =
        JunkFileModuleInfo::getPhotoInfoList(folder, progress, showPercent, isRegularFile, category.state);
    for (model::FolderInfoPtr& node : more) {
      node->findex = static_cast<int64_t>(files.size());
      files.push_back(std::move(node));
    }
    size += moreSize;
  };
  if (library) {
    addCacheFolder(newOSXPhotoAddComponentPath1);
    addCacheFolder(newOSXPhotoAddComponentPath2);
  }
  // Nothing found empties the category: an earlier result may be gone.
  category.files = std::move(files);
  category.size = size;
  if (!category.files.empty()) postPercent(showPercent, 1.0f);
}

void JunkFileService::scanSystemCache(model::Category& category, ProgressHandler progress, PercentHandler showPercent) {
  scanFolder(category, std::move(progress), std::move(showPercent), systemCacheFilter);
}

bool JunkFileService::systemCacheFilter(const platform::Url& url) {
  const std::string path = handleString(url.absoluteString());
  return !path.empty() && platform::isDeletableFile(path);
}

void JunkFileService::scanLogs(model::Category& category, ProgressHandler progress, PercentHandler showPercent) {
  // Only plain files by their names; folders are entered, links never.
  const model::FolderInfo::EnumeratorFilter archived = [](const platform::Url&, platform::fs::Enumerator& walker) {
    const platform::fs::Entry* entry = walker.entry();
    return entry != nullptr && entry->isRegularFile && isArchivedLogName(entry->name);
  };
  fillFromLocations(category, settledLocations(category), showPercent, [&](const model::FolderUrl& location) {
    return model::FolderInfo::filterFolderInfo(location, true, progress, archived);
  });
}

void JunkFileService::scanTrash(model::Category& category, ProgressHandler progress, PercentHandler showPercent) {
  fillFromLocations(category, settledLocations(category), showPercent, [&](const model::FolderUrl& location) {
    return model::FolderInfo::folderInfo(trashFilesLocation(location), true, progress);
  });
}

void JunkFileService::cleanJunkFile(std::shared_ptr<cleaning::CleanProtocol> cleanController) {
  cleanWithTrashInfo(moduleIndex, std::move(cleanController));
}

}  // namespace scanners
