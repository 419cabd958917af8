#pragma once
// JunkFileService is the Junk File module's scanner: it fills every category
// of the module with what lies at its locations, the "Photo" category with the
// photo library's cache files, the "System_Cache" category with the system
// cache entries the user may delete, a "Log" category with the rotated and
// archived logs below its locations and the "Trash" category with the items
// in the Trash. Its location walk, scanFolder(), also fills the Extensions
// categories. Never instantiated.
//
// scan() runs on the caller's (global) queue, copies the categories in a
// main-queue step, and publishes them with done in one main-queue step; every
// callback reaches the caller on the main queue, done last, and its
// percentage steps add up to exactly 1.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cleaning/clean_protocol.h"
#include "model/catalogue_records.h"
#include "model/module_index.h"
#include "model/services.h"
#include "scanners/scan_steps.h"

namespace scanners {

class JunkFileService : public model::Services {
 public:
  JunkFileService() = delete;

  static constexpr int64_t moduleIndex = model::module_index::kJunkFile;

  static constexpr std::string_view newOSXPhotoAddComponentPath1 = "resources/media/face";
  static constexpr std::string_view newOSXPhotoAddComponentPath2 = "resources/media/master";

  // The user's Pictures folder.
  static std::string photoPath();

  static void scan(ProgressHandler progress, PercentHandler showPercent, DoneHandler done);

  // Fills one category from its single location (its direct entries) or else
  // from its list of locations; a category of state -1 becomes 0 and its new
  // entries all take the category's state. Posts increments adding up to 1.
  static void scanFolder(model::Category& category, ProgressHandler progress, PercentHandler showPercent,
                         const model::FolderInfo::UrlFilter& filter = {});
  // The photo library's cache files; increments of 1 when it has any.
  static void scanPhoto(model::Category& category, ProgressHandler progress, PercentHandler showPercent);
  // The entries of the system cache locations that the user may delete.
  static void scanSystemCache(model::Category& category, ProgressHandler progress, PercentHandler showPercent);
  // The rotated and archived logs at any depth below the category's
  // locations, as one flat list; never a live log or a login record.
  static void scanLogs(model::Category& category, ProgressHandler progress, PercentHandler showPercent);
  // The trashed items: the entries of each location's "files" folder, never
  // the Trash's own folders.
  static void scanTrash(model::Category& category, ProgressHandler progress, PercentHandler showPercent);

  // Whether a system-cache entry is taken: the user may delete it. (The walk
  // itself leaves out the top three levels below "/var/folders".)
  static bool systemCacheFilter(const platform::Url& url);

  // The module clean; returns at once, the page hears the rest. A trashed
  // item that goes takes its description in the Trash's "info" folder along.
  static void cleanJunkFile(std::shared_ptr<cleaning::CleanProtocol> cleanController);
};

}  // namespace scanners
