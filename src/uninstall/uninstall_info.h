#pragma once
// UninstallInfo watches one folder, the Trash, for application bundles put
// there after the watcher was created. When a batch of changes alters the
// listing of any folder in it, it builds one category per such bundle in the
// whole Trash (the bundle, then its leftovers in
// the Library folders) and stores the list in the catalogue entry
// `catalogueIndex`, replacing the last one.
//
// Whoever wants the watcher creates it (with the main queue running), starts
// it and destroys it; destruction stops it. Changes arrive in batches on the
// main queue, and the check runs there, synchronously. The baseline of
// bundles and the last listing are class-level and outlive every watcher: a
// later watcher replaces the baseline. Nothing in the application creates one
// yet.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/file_events.h"

namespace uninstall {

class UninstallInfo {
 public:
  // Changes this close together form one batch.
  static constexpr std::chrono::milliseconds latency{1000};
  // The catalogue entry that receives the categories.
  static constexpr int64_t catalogueIndex = 5;

  // Records the bundles now in `trash` as the baseline and prepares the
  // stream; events flow only after startWatchStream().
  explicit UninstallInfo(std::string trash);
  ~UninstallInfo();
  UninstallInfo(const UninstallInfo&) = delete;
  UninstallInfo& operator=(const UninstallInfo&) = delete;

  void startWatchStream();
  void stopWatchStream();

  const std::optional<std::string>& trashPath() const { return trashPath_; }

  // ---- Class level: what a batch sets off. Main queue. ----

  // Checks the folder when its listing (names, hidden ones too, in listing
  // order) differs from the last one handled.
  static void eventWatcher(const std::string& path);
  // One batch of the stream watching `trash`: every changed folder's listing
  // is compared in turn, and when any differed the whole Trash is checked
  // once, so bundles reported in any folder of the batch are all seen.
  static void eventBatch(const std::string& trash, const std::vector<std::string>& paths);
  // Builds the categories of the bundles in `path` that are not in the
  // baseline and stores them (an empty list when there is none).
  static void checkForNewApplicationBundlesInTrash(const std::string& path);

  // ---- Class level: the searches. Any thread. ----

  // Paths, relative to `directroy`, of the application bundles at any depth
  // (inside hidden folders and other bundles too), in walk order.
  static std::vector<std::string> arrayOfApplicationInTrash(const std::string& directroy);
  // The existing leftovers of the bundle at `path` + "/" + `application`:
  // items in the Library folders named exactly like its bundle identifier or
  // its name without ".app"; Google Chrome's fixed locations for Google
  // Chrome; nothing when it does not open as a bundle.
  static std::set<std::string> matchesForApplication(const std::string& application, const std::string& path);
  // The visible direct children of `atPath` named exactly `fileName`.
  static std::set<std::string> matchesForFileName(const std::string& fileName, const std::string& atPath);
  // The ten folders searched for leftovers.
  static std::set<std::string> getLibraryPaths();
  // Items at any depth below `path`, those under a top-level hidden name
  // left out.
  static int64_t visibleItemsCountAtPath(const std::string& path);

  static std::vector<std::string> currentDirectory();
  static std::optional<std::vector<std::string>> whiteList();
  // Forgets the listing and the baseline.
  static void resetForTesting();

 private:
  // Stores the folder's listing as the last one handled; true when it
  // differs from it. False, with nothing stored, when it cannot be listed.
  static bool listingChanged(const std::string& path);

  std::optional<std::string> trashPath_;
  std::unique_ptr<platform::FileEventStream> eventStream_;
};

}  // namespace uninstall
