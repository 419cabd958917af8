#include "settings/usage_event.h"

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/fs/system_path.h"
#include "platform/host/host_model.h"
#include "platform/resources/bundle.h"
#include "platform/services/analytics.h"

namespace settings {
namespace {

std::string moduleTitle(int64_t module) {
  const auto& modules = model::AppModuleService::appModules();
  if (module < 0 || static_cast<size_t>(module) >= modules.size()) return "None";
  return modules[static_cast<size_t>(module)].title;
}

}  // namespace

std::string UsageEvent::getMenuButtonName(int64_t module) { return moduleTitle(module) + " Menu Button"; }
std::string UsageEvent::getCleanButtonName(int64_t module) { return moduleTitle(module) + " Clean Button"; }
std::string UsageEvent::getBackButtonName(int64_t module) { return moduleTitle(module) + " Back Button"; }
std::string UsageEvent::getScanButtonName(int64_t module) { return moduleTitle(module) + " Scan Button"; }
std::string UsageEvent::getReScanButtonName(int64_t module) { return moduleTitle(module) + " Rescan Button"; }
std::string UsageEvent::getReviewButtonName(int64_t module) { return moduleTitle(module) + " Review Button"; }
std::string UsageEvent::getChangePathButtonName(int64_t module) {
  return moduleTitle(module) + " ChangePath Button";
}
std::string UsageEvent::getSearchButtonName(int64_t module) { return moduleTitle(module) + " search Button"; }

std::string UsageEvent::getCategoryScanButtonName(int64_t module, int64_t cateIndex) {
  std::string title = "None";
  const auto& modules = model::AppModuleService::appModules();
  if (module >= 0 && static_cast<size_t>(module) < modules.size()) {
    const auto& categories = modules[static_cast<size_t>(module)].categories;
    if (categories && cateIndex >= 0 && static_cast<size_t>(cateIndex) < categories->size())
      title = (*categories)[static_cast<size_t>(cateIndex)].title;
  }
  return title + " Category Button";
}

std::string UsageEvent::getLanguageButtonName(std::string_view language) {
  return std::string(language) + " ChangePath Button";
}

void UsageReporter::report(std::string_view name, std::string_view title) {
  platform::dispatch::globalQueue()->async([name = std::string(name), title = std::string(title)] {
    auto version = platform::Bundle::main().infoString("CFBundleShortVersionString");
    platform::analytics::logEvent(name, {
                                            {"model", platform::host::modelIdentifier(platform::systemPath("/"))},
                                            {"version", version.value_or("Get no version information")},
                                            {"email", "None"},
                                            {"title", title},
                                        });
  });
}

}  // namespace settings
