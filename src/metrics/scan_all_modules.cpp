#include "metrics/scan_all_modules.h"

#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "privacy/privacy_service.h"
#include "scanners/application_junk_service.h"
#include "scanners/extension_service.h"
#include "scanners/junk_file_service.h"
#include "scanners/large_and_old_file_service.h"
#include "uninstall/uninstall_service.h"

namespace metrics {

SystemStatusService::ModuleScans productModuleScans() {
  return {
      {scanners::JunkFileService::moduleIndex, &scanners::JunkFileService::scan},
      {scanners::ApplicationJunkService::moduleIndex, &scanners::ApplicationJunkService::scan},
      {scanners::LargeAndOldFileService::moduleIndex, &scanners::LargeAndOldFileService::scan},
      {duplicates::DuplicateService::moduleIndex, &duplicates::DuplicateService::scan},
      {duplicates::SimilarService::moduleIndex, &duplicates::SimilarService::scan},
      {uninstall::UninstallService::moduleIndex, &uninstall::UninstallService::scan},
      {scanners::ExtensionService::moduleIndex, &scanners::ExtensionService::scan},
      {privacy::PrivacyService::moduleIndex, &privacy::PrivacyService::scan},
  };
}

}  // namespace metrics
