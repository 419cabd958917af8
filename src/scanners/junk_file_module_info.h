#pragma once
// The list builders of the Junk File scanner: the flat file list of a
// category's locations, the lookup of the user's photo library and the flat
// list of one picture-cache folder. They return plain nodes ready for a
// category and touch no catalogue. Never instantiated; each runs on the
// calling thread and posts its reports to the main queue.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "model/folder_info.h"
#include "platform/fs/fs.h"
#include "platform/fs/url.h"
#include "scanners/scan_steps.h"

namespace scanners {

struct JunkFileModuleInfo : model::FolderInfo {
  JunkFileModuleInfo() = delete;

  using FileList = std::pair<std::vector<model::FolderInfoPtr>, int64_t>;
  // Given an entry's values (null when they could not be read); true takes it.
  using PictureFilter = std::function<bool(const platform::fs::Entry* values)>;

  // The entries of every location, one after another, numbered from 0, with
  // the locations' total size; one percentage step of 1/n per location. A
  // location that is a plain file is an entry itself. With a filter, each
  // folder location is walked deep and gives the entries the filter takes,
  // and a plain-file location counts only when the filter takes it.
  static FileList getJunkFileFolderInfoList(const std::vector<model::FolderUrl>& urls, ProgressHandler progress,
                                            PercentHandler showPercent, const UrlFilter& filter = {});

  // The last entry directly in the Pictures folder whose name contains
  // `photoPath`; nothing when none does or the folder cannot be listed.
  static std::optional<platform::Url> getPhotoslibraryPath(std::string_view photoPath);

  // Every entry at any depth below `path` (hidden ones and package contents
  // included) that the filter takes, as flat file nodes checked `status`;
  // one progress step per entry. showPercent is not used.
  static FileList getPhotoInfoList(const platform::Url& path, ProgressHandler progress, PercentHandler showPercent,
                                   const PictureFilter& filter, int64_t status);
};

}  // namespace scanners
