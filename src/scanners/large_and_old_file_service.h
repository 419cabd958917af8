#pragma once
// LargeAndOldFileService is the LargeAndOld File module's scanner: one walk of
// the home folder, outside its Library folder, sorts the files it keeps into
// four categories by size (over 100 MiB, over 5 MiB) and by age (older than a
// year, older than 30 days). A file may be listed in one size and one age
// category, as two separate nodes. Never instantiated.
//
// scan() runs on the caller's (global) queue, copies the categories in a
// main-queue step and publishes them with done in one main-queue step; every
// callback reaches the caller on the main queue, done last, and its
// percentage steps add up to exactly 1.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "model/catalogue_records.h"
#include "model/folder_info.h"
#include "model/module_index.h"
#include "model/services.h"
#include "platform/fs/fs.h"
#include "scanners/scan_steps.h"

namespace scanners {

class LargeAndOldFileService : public model::Services {
 public:
  LargeAndOldFileService() = delete;

  static constexpr int64_t moduleIndex = model::module_index::kLargeAndOldFile;
  static constexpr std::string_view defaultURL = "file://~/";
  static constexpr int64_t minSize = 5'242'880;    // 5 MiB
  static constexpr int64_t midSize = 104'857'600;  // 100 MiB

  // A category's position in the module's list.
  enum class Kind : int64_t { Over100M = 0, Over5M = 1, LessThanYear = 2, LessThanMonth = 3 };

  static void scan(ProgressHandler progress, PercentHandler showPercent, DoneHandler done);

  // The walk filter for a home folder whose Library folder is `libraryPath`:
  // nothing in it is visited; ".zip" entries are listed and not entered;
  // folders are entered; files over minSize or untouched for 30 days listed.
  static model::FilterType largeAndOldFileFilter(const platform::fs::Entry& props, std::string_view libraryPath);

  // The module clean; returns at once, the page hears the rest.
  static void cleanModule(std::shared_ptr<cleaning::CleanProtocol> cleanController);
};

struct LargeAndOldFileFolderInfo : model::FolderInfo {
  LargeAndOldFileFolderInfo() = delete;

  // Walks the home folder with `filter` and adds what it finds to the
  // categories (by Kind position; a missing category gets nothing).
  static std::vector<model::Category> getLargeAndOldFileInfoList(std::vector<model::Category> categories,
                                                                 ProgressHandler progress, PercentHandler showPercent,
                                                                 const EntryFilter& filter);
};

}  // namespace scanners
