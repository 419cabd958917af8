/*
 * Turns the locale environment into an ordered list of language tags without duplicates. The
 * overload without arguments passes std::getenv to the other one, which splits and collects the
 * entries and has normaliseLanguageTag convert each.
 */
#include "platform/resources/preferred_languages.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

std::string normaliseLanguageTag(std::string_view localeName) {
  // language[_territory][.codeset][@modifier]
  auto cut = localeName.find_first_of(".@");
  // Cutting first lets "C.UTF-8" match "C" below; without "." or "@", cut is npos and the whole
  // name stays.
  std::string_view base = localeName.substr(0, cut);
  if (base.empty()) return {};
  if (base == "C" || base == "POSIX") return "en";
  std::string tag(base);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

std::vector<std::string> preferredLanguages() {
  return preferredLanguages([](const char* name) { return std::getenv(name); });
}

std::vector<std::string> preferredLanguages(const std::function<const char*(const char*)>& getenv) {
  std::vector<std::string> tags;
  auto add = [&tags](std::string_view entry) {
    std::string tag = normaliseLanguageTag(entry);
    // Skips empty entries and repeats, so "fr_CA:fr::fr_CA" gives "fr-CA", "fr".
    if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
  };

  if (const char* list = getenv("LANGUAGE"); list != nullptr) {
    std::string_view rest(list);
    while (!rest.empty()) {
      auto colon = rest.find(':');
      add(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    // An empty variable counts as unset: LC_ALL="" with LANG="de_DE.UTF-8" still yields "de-DE".
    if (value != nullptr && *value != '\0') {
      add(value);
      break;
    }
  }
  return tags;
}

}  // namespace platform
