#include "scanners/scan_steps.h"

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"

namespace scanners {
namespace dispatch = platform::dispatch;

std::optional<std::vector<model::Category>> copyCategories(int64_t moduleIndex) {
  std::optional<std::vector<model::Category>> copy;
  auto read = [&copy, moduleIndex] {
    auto& modules = model::AppModuleService::appModules();
    if (moduleIndex >= 0 && moduleIndex < static_cast<int64_t>(modules.size()))
      copy = modules[static_cast<size_t>(moduleIndex)].categories;
  };
  if (dispatch::isMainThread()) {
    read();
  } else {
    dispatch::mainQueue()->sync(read);
  }
  return copy;
}

void publishCategories(int64_t moduleIndex, std::optional<std::vector<model::Category>> categories, DoneHandler done) {
  dispatch::mainQueue()->async([moduleIndex, categories = std::move(categories), done = std::move(done)]() mutable {
    auto& modules = model::AppModuleService::appModules();
    if (moduleIndex >= 0 && moduleIndex < static_cast<int64_t>(modules.size()))
      modules[static_cast<size_t>(moduleIndex)].categories = std::move(categories);
    if (done) done();
  });
}

void postPercent(const PercentHandler& showPercent, float value) {
  if (!showPercent) return;
  dispatch::mainQueue()->async([showPercent, value] { showPercent(value); });
}

void postProgress(const ProgressHandler& progress, std::string text, int64_t bytes) {
  if (!progress) return;
  dispatch::mainQueue()->async([progress, text = std::move(text), bytes] { progress(text, bytes); });
}

platform::IconRef bundleImage(std::string_view name) {
  const platform::Bundle bundle = platform::Bundle::main();
  std::string path = bundle.pathForResource("images/" + std::string(name), "png");
  if (path.empty()) path = bundle.pathForResource(name, "png");
  return platform::IconRef{.themeName = {}, .filePath = std::move(path)};
}

}  // namespace scanners
