// The "iTunes" category: one entry per device backup folder.
#include <string>

#include "platform/resources/bundle.h"
#include "platform/resources/plist.h"
#include "scanners/application_junk_folder_info.h"

namespace scanners {
namespace fs = platform::fs;
namespace plist = platform::plist;
namespace {

std::string stringOr(const plist::Dictionary& info, std::string_view key) {
  const std::string* text = info.string(key);
  return text ? *text : std::string();
}

}  // namespace

ApplicationJunkFolderInfo::FileList ApplicationJunkFolderInfo::getiTunesInfoList(const model::FolderUrl& url,
                                                                                 ProgressHandler progress,
                                                                                 PercentHandler showPercent) {
  FileList result;
  auto& [list, total] = result;
  model::FolderInfoPtr folder = folderInfo(url, true, std::move(progress));
  if (!folder) return result;
  const size_t count = folder->children.size();
  if (count == 0) {
    postPercent(showPercent, 1.0f);
    return result;
  }
  const platform::IconRef icon = platform::Bundle::imageNamed("iTunes");
  const float share = 1.0f / float(count);
  for (const model::FolderInfoPtr& child : folder->children) {
    const std::string infoFile = child->url.path() + "/Info.plist";
    // A link is no backup folder: its entry would stand for what lies elsewhere.
    if (!child->hidden && child->isFolder && fs::fileExists(infoFile)) {
      const std::optional<plist::Value> root = plist::readFile(infoFile);
      const plist::Dictionary empty;
      const plist::Dictionary* info = root && root->dictionary() ? root->dictionary() : &empty;
      const plist::Value* backupDate = info->find("Last Backup Date");
      auto entry = model::FolderInfo::make({
          .findex = static_cast<int64_t>(list.size()),
          .name = stringOr(*info, "Display Name") + "--" + stringOr(*info, "Product Name"),
          .icon = icon,
          .size = child->size,
          .color = platform::Color{},
          .isFolder = false,
          .date = backupDate && backupDate->date() ? *backupDate->date() : platform::distantPast(),
          .url = child->url,
          .isPackage = false,
          .children = {},
          .hidden = false,
          .checked = model::kUnchecked,
          .dbNumber = {},
      });
      total += entry->size;
      list.push_back(std::move(entry));
    }
    postPercent(showPercent, share);
  }
  return result;
}

}  // namespace scanners
