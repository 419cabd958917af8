#include "pages_support/page_statics.h"

#include <optional>

#include "cleaning/shred_service.h"
#include "cleaning/xpc_util.h"
#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "metrics/system_status_service.h"
#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "shell/clean_done_hand_over.h"
#include "pages/modules/duplicate/duplicate_tab_switch_controller.h"
#include "pages/status/battery_view.h"
#include "platform/services/browser_profiles.h"
#include "privacy/privacy_service.h"
#include "scanners/application_junk_service.h"
#include "settings/switch_language_service.h"
#include "shell/right_split_controller.h"
#include "uninstall/uninstall_info.h"

namespace pagetest {

void resetPageStatics() {
  model::AppModuleService::resetForTesting();
  model::LanguageBundle::set(std::nullopt);
  settings::SwitchLanguageService::bundle.reset();
  metrics::SystemStatusService::resetForTesting();
  shell::RightSplitController::resetViewStatusForTesting();
  shell::CleanDoneHandOver::moduleIndex = 0;
  shell::CleanDoneHandOver::cleanSize = 0;
  pages::DuplicateTabSwitchController::resetForTesting();
  duplicates::DuplicateService::resetSettingsForTesting();
  duplicates::SimilarService::resetSettingsForTesting();
  privacy::PrivacyService::resetStorePathsForTesting();
  uninstall::UninstallInfo::resetForTesting();
  scanners::ApplicationJunkService::setLanguageSettingsForTesting(std::nullopt);
  platform::setBrowserLayoutForTesting(std::nullopt);
  pages::status::BatteryView::batteryIsOpen = true;
  cleaning::ShredService::shredFile().clear();
  cleaning::ShredService::shredDict().clear();
  cleaning::ShredService::shred().clear();
  cleaning::ShredService::shredFilePathAndSize().clear();
}

void refuseHelperRequests() {
  cleaning::XPCUtil::main().setConnectorForTesting(
      [](const std::string&, std::shared_ptr<cleaning::XPCServiceChannel::Events>)
          -> std::shared_ptr<cleaning::XPCServiceChannel> { return nullptr; });
}

}  // namespace pagetest
