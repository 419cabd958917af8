#pragma once
// SimilarService: the engine of the "Similar" module. scan() finds JPEG and
// PNG pictures below the chosen folder whose difference hashes lie within the
// threshold of each other, in stages:
//
//   walk (caller's thread)     pictures handed out in turn
//   hashing                    "Similar-Serial-Queue1" to 4: DHAAlgorithm
//   filing                     "Similar-Serial-Queue5": hash table + BK-tree
//   lookups                    "Similar-AnalyzingData-Serial-Queue1"
//   organizing, publication    main queue: the module's categories, done
//
// scan() returns when the walk is over. No picture is in two groups. Never
// instantiated: everything is static. Its settings are written by the pages
// and read once at each scan's start.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "duplicates/bk_tree_service.h"
#include "duplicates/scan_outcome.h"
#include "duplicates/scan_reporter.h"
#include "duplicates/similar_lookup.h"
#include "model/catalogue_records.h"
#include "model/module_index.h"
#include "model/services.h"
#include "platform/fs/url.h"

namespace duplicates {

class SimilarService : public model::Services {
 public:
  SimilarService() = delete;

  static constexpr int64_t moduleIndex = model::module_index::kSimilar;

  static constexpr std::string_view emptyFileName = "Not the same file";
  static constexpr std::string_view emptyCateName = "No File";
  static constexpr std::string_view emptyCateDesc = "There are no files available for deduplication";
  static constexpr std::string_view emptyCateType = "";
  static constexpr std::string_view defaultIcon = "App_Cache";

  // The folder to scan; the home folder's "Desktop" until set. Any thread.
  static std::string path();
  static void setPath(std::string folder);
  // The largest Hamming distance (inclusive) at which two pictures are
  // similar; 3 until set. Any thread.
  static int64_t threshold();
  static void setThreshold(int64_t distance);

  // What the last scan to publish its groups could not read. Main queue.
  static const ScanOutcome& lastScan();

  // Back to the defaults above, and no scan's outcome. Tests only.
  static void resetSettingsForTesting();

  // progress, showPercent and done are called on the main queue only; done
  // once, after the module's categories have been replaced. The increments
  // add up to exactly 1. Returns when the walk is over.
  static void scan(model::FolderInfo::ProgressHandler progress, model::FolderInfo::PercentHandler showPercent,
                   std::function<void()> done);

  // False when the URL's last component contains an entry of
  // DuplicateService::Back_List.
  static bool similarFilter(const platform::Url& url);
  // The name carries a picture extension (".jpg", ".JPEG", ".png", ...
  // anywhere, case-sensitive) and the file can be opened and read.
  static bool checkPicture(const platform::Url& filePath);
  static bool checkPicturePath(const std::string& path);

  // The stages after the hashing. `scanFolder` and `threshold` are the
  // values the scan started with.
  static void analyzingData(std::shared_ptr<PictureHashTable> data, std::shared_ptr<BKTreeService> bkTree,
                            std::shared_ptr<ScanReporter> reporter, std::string scanFolder, int64_t threshold);
  // On the main queue.
  static void organizeData(std::vector<SimilarGroup> result, std::shared_ptr<ScanReporter> reporter);

  // One Category per group: the anchor first, then the other members sorted
  // by path; `size` leaves the anchor out. Reads each file's current values.
  static std::vector<model::Category> buildGroups(const std::vector<SimilarGroup>& result, int64_t& totalSize);

  // Removes the checked copies through the module clean; the page hears
  // the outcome on the main queue. The placeholder group names no file and
  // is never removed.
  static void cleanSimilar(std::shared_ptr<cleaning::CleanProtocol> cleanController);

  // Whether fewer than `threshold` positions differ.
  static bool getHammingResult(const BKTreeService::Term& pic1, const BKTreeService::Term& pic2,
                               int64_t threshold);
};

class SimilarFolderInfo {
 public:
  SimilarFolderInfo() = delete;
  // A new placeholder group from SimilarService's texts.
  static model::Category emptyCategory();
  static std::vector<int64_t> getOsxBlock(const std::vector<double>& value);  // see osx_block.cpp
};

}  // namespace duplicates
