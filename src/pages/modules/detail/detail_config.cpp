#include "pages/modules/detail/detail_config.h"

#include "model/module_index.h"
#include "scanners/application_junk_service.h"
#include "scanners/junk_file_service.h"
#include "scanners/large_and_old_file_service.h"
#include "uninstall/uninstall_service.h"

namespace pages {

namespace mi = model::module_index;

const DetailConfig& junkFileDetail() {
  static const DetailConfig config{.key = "Junk File",
                                   .moduleIndex = mi::kJunkFile,
                                   .cleaningLook = CleaningLook::cleanning,
                                   .cleanEntry = &scanners::JunkFileService::cleanJunkFile};
  return config;
}

const DetailConfig& clutterDetail() {
  static const DetailConfig config{.key = "Clutter",
                                   .moduleIndex = mi::kClutter,
                                   .cleaningLook = CleaningLook::cleaningTitle,
                                   .cleanEntry = &scanners::ApplicationJunkService::cleanModule,
                                   .installErrorLater = true};
  return config;
}

const DetailConfig& largeAndOldFileDetail() {
  static const DetailConfig config{.key = "LargeAndOld File",
                                   .moduleIndex = mi::kLargeAndOldFile,
                                   .cleaningLook = CleaningLook::disableOnly,
                                   .cleanEntry = &scanners::LargeAndOldFileService::cleanModule,
                                   .sameFile = true};
  return config;
}

const DetailConfig& uninstallDetail() {
  static const DetailConfig config{.key = "Uninstall",
                                   .moduleIndex = mi::kUninstall,
                                   .cleaningLook = CleaningLook::disableOnly,
                                   .cleanEntry = &uninstall::UninstallService::cleanModule,
                                   .applicationList = true,
                                   .pruneBound = 0};
  return config;
}

const DetailConfig* detailConfig(int64_t moduleIndex) {
  for (const DetailConfig* config : {&junkFileDetail(), &clutterDetail(), &largeAndOldFileDetail(), &uninstallDetail()})
    if (config->moduleIndex == moduleIndex) return config;
  return nullptr;
}

}  // namespace pages
