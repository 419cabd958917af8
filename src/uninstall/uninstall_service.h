#pragma once
// UninstallService is the service of the "Uninstall" module: its constants,
// its scan and its clean. Never instantiated; every member is static.
//
// A scan lists the applications at the top of the applications folder, finds
// each one's leftovers (UninstallFolderInfo) and then measures every
// application in a task of its own, so scan() returns before the categories
// exist: the caller learns of the result through `done`. Every callback runs
// on the main queue; the module's categories are emptied and later replaced in
// main-queue steps. Two scans at once are not refused; the later store wins.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cleaning/clean_protocol.h"
#include "model/folder_info.h"
#include "model/services.h"
#include "uninstall/uninstall_constants.h"

namespace uninstall {

class UninstallService : public model::Services {
 public:
  UninstallService() = delete;

  static constexpr int64_t moduleIndex = UninstallConstants::moduleIndex;
  static constexpr const auto& BLACK_LIST = UninstallConstants::BLACK_LIST;
  static constexpr const auto& WHITE_LIST = UninstallConstants::WHITE_LIST;
  // The built-in location; the folder on disk is platform::systemPath(path).
  static constexpr std::string_view path = UninstallConstants::path;
  static constexpr bool isBlackListed(std::string_view name) { return UninstallConstants::isBlackListed(name); }

  using Progress = model::FolderInfo::ProgressHandler;
  using ShowPercent = model::FolderInfo::PercentHandler;
  using Done = std::function<void()>;
  // Application name (with its ".app") -> its leftover paths, in the order
  // its category lists them. Every application has a key.
  using AppMatchFile = std::map<std::string, std::vector<std::string>>;

  // Call on a background queue. Reports each application's name before its
  // leftover search, then "Analyzing Data", then "Organize Data" with the
  // bytes of every category, followed by done in the same step. The
  // increments add up to exactly 1, also when no application is found.
  static void scan(Progress progress, ShowPercent showPercent, Done done);

  // The category building: empties the module's categories, measures each
  // application of the table in a task of its own on a global queue and
  // stores the categories in one main-queue step, which also reports
  // "Organize Data" and calls done. Returns once the tasks are submitted.
  // showPercent is never called here.
  static void origainData(AppMatchFile appMatchFile, Progress progress, ShowPercent showPercent, Done done);

  // Removes the checked applications and leftovers through the module clean.
  static void cleanModule(std::shared_ptr<cleaning::CleanProtocol> cleanController);
};

}  // namespace uninstall
