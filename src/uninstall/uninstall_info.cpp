/*
 * Turns batches of file events for one folder into catalogue categories, passing two gates on the
 * way. A batch counts only if some folder's listing differs from the last one stored, and a bundle
 * is reported only if its relative path is absent from the baseline. Both gates read class-level
 * state, so the constructor must record the baseline before events flow. The leftover searches
 * further down use none of that state and work on their own.
 */
#include "uninstall/uninstall_info.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/fs/fs.h"
#include "platform/fs/type_identifier.h"
#include "uninstall/application_bundle.h"
#include "uninstall/application_category.h"
#include "uninstall/uninstall_folder_info.h"

namespace uninstall {
namespace fs = platform::fs;

namespace {

// Google Chrome's locations without the WebKit one.
constexpr size_t kChromeRows = 9;

// The watcher's nodes carry the default colour and show when an item was
// last read.
constexpr NodeStyle kTrashNodes{
    .color = {},
    .date = NodeStyle::DateShown::access,
};

// The class-level state. The watcher is made on one thread and its batches
// run on the main queue, so it is guarded rather than trusted to one thread.
struct ClassState {
  // Held only to compare, copy or replace the two fields below; directory walks finish before it
  // is taken.
  std::mutex mutex;
  // One slot for whichever folder was listed last. It starts empty, so a first look at an empty
  // folder counts as unchanged.
  std::vector<std::string> currentDirectory;
  // Unset means no baseline, so nothing is filtered out. An empty Trash gives a set but empty list
  // instead.
  std::optional<std::vector<std::string>> whiteList;
};

ClassState& classState() {
  static ClassState state;
  return state;
}

// "/T//" becomes "/T", while "/" keeps its only slash and an empty path stays empty.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void storeInCatalogue(std::vector<model::Category> categories) {
  // Mutable so that the captured list can be moved out, which makes this good for a single call.
  auto store = [categories = std::move(categories)]() mutable {
    model::AppModuleService::publish(UninstallInfo::catalogueIndex, std::move(categories));
  };
  if (platform::dispatch::isMainThread()) {
    store();
  } else {
    platform::dispatch::mainQueue()->async(std::move(store));
  }
}

}  // namespace

UninstallInfo::UninstallInfo(std::string trash) : trashPath_(std::move(trash)) {
  // Reads the member because `trash` has already been moved from.
  auto baseline = arrayOfApplicationInTrash(*trashPath_);
  {
    std::lock_guard lock(classState().mutex);
    classState().whiteList = std::move(baseline);
  }
  // The stream knows nothing of this watcher: a batch goes to the class.
  eventStream_ = std::make_unique<platform::FileEventStream>(
      std::vector<std::string>{*trashPath_}, latency,
      [trash = *trashPath_](const std::vector<std::string>& paths) { eventBatch(trash, paths); });
}

UninstallInfo::~UninstallInfo() = default;  // the stream stops as it goes

void UninstallInfo::startWatchStream() { eventStream_->start(); }

void UninstallInfo::stopWatchStream() { eventStream_->stop(); }

void UninstallInfo::eventWatcher(const std::string& path) {
  if (listingChanged(path)) checkForNewApplicationBundlesInTrash(path);
}

void UninstallInfo::eventBatch(const std::string& trash, const std::vector<std::string>& paths) {
  // Every folder is looked at: the first may be any of them (a sub-folder, or
  // the Trash's "info" beside "files"), and the bundles may be in another.
  bool changed = false;
  // The call stands left of the || so that it runs for every path; the other way round, the first
  // change would stop later listings from being stored.
  for (const std::string& path : paths) changed = listingChanged(path) || changed;
  // The walk starts at `trash`, not at the reported folder, because baseline entries are relative
  // to it: "files/A.app" would not match "A.app".
  if (changed) checkForNewApplicationBundlesInTrash(trash);
}

bool UninstallInfo::listingChanged(const std::string& path) {
  auto listing = fs::contentsOfDirectory(path);
  if (!listing) return false;
  std::vector<std::string> names;
  names.reserve(listing->size());
  for (const fs::Entry& entry : *listing) names.push_back(entry.name);
  // Comparing and replacing under one lock keeps two callers with the same new listing from both
  // seeing a change.
  std::lock_guard lock(classState().mutex);
  if (names == classState().currentDirectory) return false;
  classState().currentDirectory = std::move(names);
  return true;
}

void UninstallInfo::checkForNewApplicationBundlesInTrash(const std::string& path) {
  std::vector<std::string> bundles = arrayOfApplicationInTrash(path);
  // This is a copy, so the search below runs without the lock.
  if (auto baseline = whiteList()) {
    std::erase_if(bundles, [&baseline](const std::string& bundle) {
      return std::find(baseline->begin(), baseline->end(), bundle) != baseline->end();
    });
  }

  const std::string folder = withoutTrailingSlash(path);
  std::vector<model::Category> categories;
  for (const std::string& bundle : bundles) {
    const std::set<std::string> found = matchesForApplication(bundle, folder);
    // The entry names the bundle where it is now, in the Trash: a clean must
    // not reach an application of the same name still installed.
    model::Category category =
        buildApplicationCategory(folder + "/" + bundle, std::vector<std::string>(found.begin(), found.end()),
                                 kTrashNodes);
    // The position in the list, taken before the append: the first category gets 0.
    category.finder = static_cast<int64_t>(categories.size());
    categories.push_back(std::move(category));
  }
  storeInCatalogue(std::move(categories));
}

std::vector<std::string> UninstallInfo::arrayOfApplicationInTrash(const std::string& directroy) {
  const std::string root = withoutTrailingSlash(directroy);
  std::vector<std::string> bundles;
  fs::Enumerator walk(root);
  while (walk.next()) {
    const fs::Entry* entry = walk.entry();
    if (!entry || !entry->isDirectory || platform::extensionOf(entry->name) != "app") continue;
    // Cuts the root and its slash: with root "/T", "/T/files/A.app" gives "files/A.app". Root "/"
    // already ends in the slash, so only one character goes.
    bundles.push_back(walk.path().substr(root.size() + (root == "/" ? 0 : 1)));
  }
  return bundles;
}

std::set<std::string> UninstallInfo::matchesForApplication(const std::string& application, const std::string& path) {
  const auto bundle = ApplicationBundle::open(withoutTrailingSlash(path) + "/" + application);
  if (!bundle) return {};
  if (isGoogleChrome(bundle)) {
    auto found = UninstallFolderInfo::getChromeInfoList(kChromeRows);
    return {found.begin(), found.end()};
  }

  std::vector<std::string> keys;
  // A bundle without an identifier is still searched for by name.
  if (bundle->identifier) keys.push_back(*bundle->identifier);
  keys.push_back(UninstallFolderInfo::nameKey(application));

  std::set<std::string> hits;
  // Merging into a set keeps a path once even when both keys find it.
  for (const std::string& folder : getLibraryPaths())
    for (const std::string& key : keys) hits.merge(matchesForFileName(key, folder));
  return hits;
}

std::set<std::string> UninstallInfo::matchesForFileName(const std::string& fileName, const std::string& atPath) {
  if (fileName.empty() || atPath.empty()) return {};
  return UninstallFolderInfo::matchesForFileName(fileName, atPath, /*equalORContain=*/true);
}

std::set<std::string> UninstallInfo::getLibraryPaths() {
  const std::string local = UninstallFolderInfo::localLibraryFolder();
  const std::string user = UninstallFolderInfo::userLibraryFolder();
  return {
      local + "/Preferences",
      local + "/LaunchAgents",
      local + "/LaunchDaemons",
      local + "/PrivilegedHelperTools",
      local + "/StartupItems",
      user + "/Saved Application State",
      user + "/Containers",
      user + "/Preferences",
      UninstallFolderInfo::applicationSupportFolder(),
      UninstallFolderInfo::sharedFolder(),
  };
}

int64_t UninstallInfo::visibleItemsCountAtPath(const std::string& path) {
  int64_t count = 0;
  fs::Enumerator walk(withoutTrailingSlash(path));
  while (walk.next()) {
    // Only top-level hidden names are dropped, with all they hold. For "a", "a/.b", ".c" and
    // ".c/d" the count is 2.
    if (walk.level() == 1 && walk.path().substr(walk.path().rfind('/') + 1).starts_with('.')) {
      walk.skipDescendants();
      continue;
    }
    ++count;
  }
  return count;
}

std::vector<std::string> UninstallInfo::currentDirectory() {
  std::lock_guard lock(classState().mutex);
  return classState().currentDirectory;
}

std::optional<std::vector<std::string>> UninstallInfo::whiteList() {
  std::lock_guard lock(classState().mutex);
  return classState().whiteList;
}

// The baseline becomes unset rather than empty, so until another watcher is created a check
// reports every bundle it finds.
void UninstallInfo::resetForTesting() {
  std::lock_guard lock(classState().mutex);
  classState().currentDirectory.clear();
  classState().whiteList.reset();
}

}  // namespace uninstall
