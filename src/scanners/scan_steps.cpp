/*
 * Carries data between a scanning thread and the main queue. Reading the categories waits for its
 * answer, while progress, percentages and the final publishing are posted without waiting.
 */
#include "scanners/scan_steps.h"

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"

namespace scanners {
namespace dispatch = platform::dispatch;

std::optional<std::vector<model::Category>> copyCategories(int64_t moduleIndex) {
  std::optional<std::vector<model::Category>> copy;
  auto read = [&copy, moduleIndex] {
    if (const auto* categories = model::AppModuleService::categories(moduleIndex)) copy = *categories;
  };
  // Waiting on the main queue from the main thread would deadlock, so the read runs directly
  // there. Elsewhere sync() returns after the read, which keeps the reference to `copy` valid.
  if (dispatch::isMainThread()) {
    read();
  } else {
    dispatch::mainQueue()->sync(read);
  }
  return copy;
}

void publishCategories(int64_t moduleIndex, std::optional<std::vector<model::Category>> categories, DoneHandler done) {
  // The closure is mutable so that the categories can be moved out of it. `done` runs after
  // publishing and so finds the new categories in place.
  dispatch::mainQueue()->async([moduleIndex, categories = std::move(categories), done = std::move(done)]() mutable {
    model::AppModuleService::publish(moduleIndex, std::move(categories));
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

}  // namespace scanners
