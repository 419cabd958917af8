#pragma once
// AppModuleService holds the module catalogue: the twelve sidebar entries read
// from the bundle's "<File Name>Modules.plist", which from then on own every
// category and scan result of the run. Never instantiated.
//
// Threads: appModules() is read and written only on the main queue. Engines
// take a copy of what they need in a main-queue step and publish their result
// in one main-queue step; debug builds abort when it is touched elsewhere.
// Tests make their own thread the main one with platform::dispatch::drainMain()
// (or work inside runMainUntil) before touching the catalogue.
//
// The catalogue is loaded at its first use and kept until the process ends. A
// missing or damaged catalogue (or Info.plist "File Name") stops the
// application with a message: it ships with the application.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/catalogue_records.h"
#include "model/folder_info.h"
#include "platform/resources/plist.h"

namespace model {

class AppModuleService {
 public:
  AppModuleService() = delete;

  // The edition word: Info.plist "File Name". Read once; any thread.
  static std::string fileName();

  // The catalogue, indexed by module index. Main queue only (see above).
  static std::vector<Module>& appModules();

  // The categories of one module, in place: null when the index addresses no
  // module or the module has no category list. Main queue only.
  static std::vector<Category>* categories(int64_t moduleIndex);
  // Stores `categories` as the module's list (absent: no list). False, with
  // the catalogue unchanged, when the index addresses no module. Main queue
  // only.
  static bool publish(int64_t moduleIndex, std::optional<std::vector<Category>> categories);

  // "file://~/" -> "file://" + the percent-encoded home folder + "/",
  // everywhere in the string. Any thread.
  static std::string updateModuleURL(std::string_view url);

  // One catalogue location: a string (type "Folder", checked 0), a dictionary
  // with "url", "type" and "checked" (no string "url": the empty location; no
  // "type" or "checked": "Folder" and 0), or anything else (the empty
  // location).
  // Locations come out with the home folder expanded, absolute built-in
  // locations mapped through platform::systemPath(), and canonical (the real
  // path of the part that exists). Any thread.
  static FolderUrl updateModuleURLFormat(const platform::plist::Value& value);
  // All strings (or empty): one "Folder" location each; all dictionaries: one
  // location each; mixed or other kinds: no locations.
  static std::vector<FolderUrl> updateModuleURLsFormat(const platform::plist::Array& values);

  // The checked state a parent takes from its children: 0 for none or no
  // children, 1 for all, -1 otherwise (or when any child is -1).
  static int64_t calculateParentState(const std::vector<FolderInfoPtr>& files);

  // Applies one checkbox change at category, file or child level and
  // recomputes the levels above. fileIndex: absent = the category alone,
  // -1 = every file, else a file position. childrenIndex: absent = the files
  // without their children, -1 = every child, else a child position. Any index
  // that addresses nothing leaves the catalogue unchanged. Main queue only.
  static void updateState(int64_t state, int64_t moduleIndex, int64_t categoryIndex,
                          std::optional<int64_t> fileIndex, std::optional<int64_t> childrenIndex);
  // Many top-level files of one category in one step (a Select All): each
  // listed file takes the state (with `withChildren`, a file that has
  // children gives the state to them and is recomputed from them), and the
  // category is recomputed once at the end. Positions that address nothing
  // are skipped. Main queue only.
  static void updateStates(int64_t state, int64_t moduleIndex, int64_t categoryIndex,
                           const std::vector<int64_t>& fileIndices, bool withChildren);

  // Test seams (main queue): replace the catalogue, or forget it and the
  // edition word so the next use loads them again from the main bundle.
  static void setAppModulesForTesting(std::vector<Module> modules);
  static void resetForTesting();
};

}  // namespace model
