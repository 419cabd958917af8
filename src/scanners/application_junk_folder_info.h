#pragma once
// The list builders of the Clutter scanner. Never instantiated; each runs on
// the calling thread and posts its reports to the main queue.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/folder_info.h"
#include "scanners/language_table.h"
#include "scanners/scan_steps.h"

namespace scanners {

struct ApplicationJunkFolderInfo : model::FolderInfo {
  ApplicationJunkFolderInfo() = delete;

  using FileList = std::pair<std::vector<model::FolderInfoPtr>, int64_t>;

  // The files below the mail accounts' folders whose path below the account
  // folder contains "Attachments", as one flat list, with their total. The
  // store folder is `url`; its "PersistenceInfo.plist" names the version
  // folder and the account folders.
  static FileList getMailInfoList(const model::FolderUrl& url, ProgressHandler progress, PercentHandler showPercent);

  // One entry per visible device backup folder (a folder holding
  // "Info.plist") in the backups folder `url`, named "<device>--<model>".
  static FileList getiTunesInfoList(const model::FolderUrl& url, ProgressHandler progress, PercentHandler showPercent);

  // The top-level items of the folder `curl` that hold language folders of
  // languages not in use, each with those folders as children.
  static FileList getLanguagesInfoList(const platform::Url& curl, ProgressHandler progress, PercentHandler showPercent);

  // One item's node with its removable language folders (found anywhere in
  // it) as children and their total as its size; a default node of size 0
  // when no node can be made. `candidates` are the folder names to look for.
  static model::FolderInfoPtr matchLanguage(const platform::Url& url,
                                            const std::unordered_set<std::string>& candidates);

  // The language table for the user's settings.
  static std::vector<Language> getLanguagePacks();
};

}  // namespace scanners
