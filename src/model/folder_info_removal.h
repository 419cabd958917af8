#pragma once
// FolderInfo's operations on what a scan found: the in-process removal of one
// item, folder sizes computed in the background, and the flat node list of a
// category's locations. They are FolderInfo's own static operations, kept in
// a struct of their own beside the node. (The hand-offs to the helper tool
// live in cleaning/folder_info_helper_tool.h.)
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/folder_info.h"
#include "platform/fs/url.h"

namespace model {

struct FolderInfoRemoval {
  FolderInfoRemoval() = delete;

  // Removes the item at the file URL, a folder with everything in it,
  // permanently and without following links. False when the item is not
  // deletable by this process or its removal fails; a folder may then be
  // left partly emptied. Any thread.
  static bool deleteFile(const platform::Url& url);

  // getFolderSize() of the URL on a global queue; the size is handed to
  // doneCalculating in one main-queue step. Returns at once.
  static void asyncGetFolderSize(const platform::Url& url, std::function<void(int64_t)> doneCalculating);
  // The same with getFolderUsageWithFilter() and its path-to-bytes map.
  static void asyncGetFolderUsageWithFilter(const platform::Url& url, FolderInfo::UrlFilter filter,
                                            std::function<void(std::map<std::string, int64_t>)> doneCalculating);

  // The flat node list of a category's locations, by each location's type:
  // "Folder" and "File" give their node, "Children" the folder's entries,
  // anything else nothing. findex continues the list's numbering; one
  // showPercent(1/n) per location is queued on the main queue. Returns the
  // list and the sizes of the nodes built. On the caller's thread.
  static std::pair<std::vector<FolderInfoPtr>, int64_t> folderInfoList(const std::vector<FolderUrl>& urls,
                                                                       FolderInfo::ProgressHandler progress,
                                                                       FolderInfo::PercentHandler showPercent);
};

}  // namespace model
