// The "Mail" category: attachment files below the mail accounts' folders.
#include <string>
#include <string_view>

#include "model/language_bundle.h"
#include "platform/resources/plist.h"
#include "scanners/application_junk_folder_info.h"

namespace scanners {
namespace fs = platform::fs;
namespace plist = platform::plist;
namespace {

constexpr std::string_view kStoreFile = "PersistenceInfo.plist";
constexpr std::string_view kVersionKey = "LastUsedVersionDirectoryName";
constexpr std::string_view kAccountTableMark = "AccountDirectories";
constexpr std::string_view kAttachments = "Attachments";

// A name the store gives for a folder inside another: one path component.
bool isFolderName(std::string_view name) {
  return name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// An account-table value as shown after "Scanning Mail Attachments From ".
std::string textOf(const plist::Value& value) {
  if (const std::string* text = value.string()) return *text;
  if (auto number = value.integer()) return std::to_string(*number);
  return {};
}

}  // namespace

ApplicationJunkFolderInfo::FileList ApplicationJunkFolderInfo::getMailInfoList(const model::FolderUrl& url,
                                                                               ProgressHandler progress,
                                                                               PercentHandler showPercent) {
  FileList result;
  auto& [list, total] = result;

  const std::string storeFolder = platform::Url(url.url).path();
  const std::string storeFile = storeFolder.empty() ? std::string() : storeFolder + "/" + std::string(kStoreFile);
  if (storeFile.empty() || !fs::fileExists(storeFile)) {
    postPercent(showPercent, 1.0f);
    return result;
  }
  const std::optional<plist::Value> root = plist::readFile(storeFile);
  const plist::Dictionary* store = root ? root->dictionary() : nullptr;
  if (store == nullptr) return result;

  const std::string* versionValue = store->string(kVersionKey);
  const std::string version = versionValue ? *versionValue : std::string();
  // An empty version names the store folder itself.
  const bool versionUsable = version.empty() || isFolderName(version);
  const std::string versionFolder = version.empty() ? storeFolder : storeFolder + "/" + version;
  // A version folder that is a link would lead the walks out of the store.
  bool versionIsFolder = version.empty();
  if (!version.empty()) fs::fileExists(versionFolder, versionIsFolder);

  const size_t keyCount = store->size();
  const std::string scanningText = model::LanguageBundle::localized("Scanning Mail Attachments From ");
  for (const auto& [key, value] : *store) {
    if (key.find(kAccountTableMark) == std::string::npos) {
      postPercent(showPercent, 1.0f / float(keyCount));
      continue;
    }
    const plist::Dictionary* accounts = value.dictionary();
    if (accounts == nullptr) continue;
    const int64_t parts = static_cast<int64_t>(accounts->size()) * static_cast<int64_t>(keyCount);
    const float accountShare = 1.0f / float(parts);
    for (const auto& [name, shown] : *accounts) {
      // An empty or strange name would point at the version folder or
      // outside the store.
      if (!versionUsable || name.empty() || !isFolderName(name)) {
        postPercent(showPercent, accountShare);
        continue;
      }
      postProgress(progress, scanningText + textOf(shown), 0);
      const std::string accountFolder = versionFolder + "/" + name;
      if (!versionIsFolder || !fs::fileExists(accountFolder)) {
        postPercent(showPercent, accountShare);
        continue;
      }
      // Only the part of a path below the account folder counts.
      const size_t below = accountFolder.size();
      auto attachmentFilter = [below](const fs::Entry& entry) {
        const bool named = entry.path.size() > below &&
                           std::string_view(entry.path).substr(below).find(kAttachments) != std::string_view::npos;
        return named && !entry.isDirectory ? model::FilterType::NoSkip : model::FilterType::SkipSelf;
      };
      PercentHandler scaled;
      if (showPercent) scaled = [showPercent, parts](float p) { showPercent(p / float(parts)); };
      model::ChildrenInfo walked = filesFromDirWithFilter(
          model::FolderUrl{.url = platform::Url::fileURLWithPath(accountFolder, true).absoluteString()}, progress,
          std::move(scaled), attachmentFilter);
      total += walked.totalSize;
      for (model::FolderInfoPtr& file : walked.children) {
        file->findex = static_cast<int64_t>(list.size());
        list.push_back(std::move(file));
      }
    }
  }
  return result;
}

}  // namespace scanners
