#include "model/language_bundle.h"

#include <mutex>

namespace model {
namespace {

std::mutex gMutex;
std::optional<platform::Bundle> gBundle;

}  // namespace

void LanguageBundle::set(std::optional<platform::Bundle> bundle) {
  std::lock_guard lock(gMutex);
  gBundle = std::move(bundle);
}

std::optional<platform::Bundle> LanguageBundle::get() {
  std::lock_guard lock(gMutex);
  return gBundle;
}

std::string LanguageBundle::localized(std::string_view text, std::string_view table) {
  auto bundle = get();
  if (!bundle) return std::string(text);
  return bundle->localizedString(text, table);
}

}  // namespace model
