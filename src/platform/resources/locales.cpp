#include "platform/resources/locales.h"

#include <unicode/locdspnm.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace platform::locales {
namespace {

icu::Locale localeOf(std::string_view identifier) { return icu::Locale(std::string(identifier).c_str()); }

}  // namespace

std::vector<std::string> availableLocaleIdentifiers() {
  int32_t count = 0;
  const icu::Locale* list = icu::Locale::getAvailableLocales(count);
  std::vector<std::string> identifiers;
  identifiers.reserve(count > 0 ? static_cast<size_t>(count) : 0);
  for (int32_t i = 0; list != nullptr && i < count; ++i) identifiers.emplace_back(list[i].getName());
  return identifiers;
}

Components components(std::string_view identifier) {
  const icu::Locale locale = localeOf(identifier);
  if (locale.isBogus()) return {};
  return {locale.getLanguage(), locale.getScript(), locale.getCountry(), locale.getVariant()};
}

std::string currentLocaleIdentifier() { return icu::Locale::getDefault().getName(); }

std::string currentLanguageCode() { return icu::Locale::getDefault().getLanguage(); }

struct DisplayNames::State {
  std::unique_ptr<icu::LocaleDisplayNames> names;
};

DisplayNames::DisplayNames(std::string_view displayLocale) : state_(std::make_unique<State>()) {
  // Without substitution an unknown part gives no name instead of its code.
  UDisplayContext contexts[] = {UDISPCTX_NO_SUBSTITUTE};
  state_->names.reset(icu::LocaleDisplayNames::createInstance(localeOf(displayLocale), contexts, 1));
}

DisplayNames::~DisplayNames() = default;

std::optional<std::string> DisplayNames::of(std::string_view identifier) const {
  if (!state_->names || identifier.empty()) return std::nullopt;
  icu::UnicodeString name;
  state_->names->localeDisplayName(localeOf(identifier), name);
  if (name.isBogus() || name.isEmpty()) return std::nullopt;
  std::string text;
  name.toUTF8String(text);
  return text;
}

}  // namespace platform::locales
