#pragma once
// DuplicateService: the engine of the "Duplicate" module. scan() finds
// regular files with identical content below the chosen folder, in stages:
//
//   walk (caller's thread)          -> SizeBuckets  files by exact byte size
//   bucket insertions               on "Duplicate-Queue"
//   hashing / collation             -> MD5AndPath   (duplicate_hashing.h)
//   group building                  -> one Category per set of identical files
//   publication                     main queue: the module's categories, done
//
// scan() returns when the walk is over; the other stages run on queues the
// scan creates and releases. Never instantiated: everything is static. Its
// two settings are written by the pages and read once at each scan's start,
// so a change during a scan affects only later scans.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "duplicates/duplicate_hashing.h"
#include "duplicates/duplicate_kind.h"
#include "duplicates/scan_outcome.h"
#include "duplicates/scan_reporter.h"
#include "model/catalogue_records.h"
#include "model/module_index.h"
#include "model/services.h"
#include "platform/fs/url.h"

namespace duplicates {

class DuplicateService : public model::Services {
 public:
  DuplicateService() = delete;

  using duplicateKind = DuplicateKind;

  static constexpr int64_t moduleIndex = model::module_index::kDuplicate;

  // Name fragments: an item whose name contains one of them (case-sensitive)
  // is skipped with everything below it, here and in the Similar scan.
  static constexpr std::array<std::string_view, 6> Back_List = {
      "Applications", ".app", ".framework", ".dSYM", ".pptheme", ".xcassets"};

  // The placeholder group's texts (untranslated: the pages compare them).
  static constexpr std::string_view emptyFileName = "Not the same file";
  static constexpr std::string_view emptyCateName = "No File";
  static constexpr std::string_view emptyCateDesc = "There are no files available for duplication";
  static constexpr std::string_view emptyCateType = "";
  static constexpr std::string_view defaultIcon = "App_Cache";

  // The folder to scan; the home folder's "Documents" until set. Any thread.
  static std::string path();
  static void setPath(std::string folder);
  // Minimum size in KiB: a file qualifies when it is strictly larger than
  // size × 1024 bytes. Negative counts as 0. Any thread.
  static int64_t size();
  static void setSize(int64_t kibibytes);

  // What the last scan to publish its groups could not read. Main queue.
  static const ScanOutcome& lastScan();

  // Back to the defaults above, and no scan's outcome. Tests only.
  static void resetSettingsForTesting();

  // progress, showPercent and done are called on the main queue only; done
  // once, after the module's categories have been replaced. The increments
  // add up to exactly 1. Returns when the walk is over.
  static void scan(model::FolderInfo::ProgressHandler progress, model::FolderInfo::PercentHandler showPercent,
                   std::function<void()> done);

  // False when the URL's last component contains an entry of Back_List.
  static bool duplicateFilter(const platform::Url& url);
  static bool nameAllowed(std::string_view name);

  // The stages after the walk, each handing the next its table.
  static void analysisSizeAndPathData(SizeBuckets sizeAndPath, std::shared_ptr<ScanReporter> reporter);
  static void organizeData(MD5AndPath md5AndPath, std::shared_ptr<ScanReporter> reporter);

  // One group per digest held by two or more files: copies sorted by URL
  // string, greatest first; `finder` is the group's position. Reads each
  // copy's current values; any thread.
  static std::vector<model::Category> buildGroups(const MD5AndPath& md5AndPath);

  // Removes the checked copies through the module clean; the page hears
  // the outcome on the main queue. The placeholder group names no file and
  // is never removed.
  static void cleanDuplicate(std::shared_ptr<cleaning::CleanProtocol> cleanController);

  // The module's groups of one kind, in list order, or the placeholder group
  // alone when there is none. Main queue.
  static std::vector<model::Category> filterFile(duplicateKind kind);
  static std::string dataConversionToMD5String(std::string_view data);  // see data_conversion.cpp
};

class DuplicateFolderInfo {
 public:
  DuplicateFolderInfo() = delete;
  // A new placeholder group from DuplicateService's texts.
  static model::Category emptyCategory();
};

}  // namespace duplicates
