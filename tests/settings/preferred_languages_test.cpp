#include "platform/resources/preferred_languages.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(NormaliseLanguageTag, LocaleNamesBecomeTags) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fr_CA.UTF-8@euro", "fr-CA"}, {"de_DE.UTF-8", "de-DE"}, {"ja_JP", "ja-JP"},
      {"zh_TW.Big5", "zh-TW"},      {"sr@latin", "sr"},       {"en", "en"},
      {"C", "en"},                  {"C.UTF-8", "en"},        {"POSIX", "en"},
      {"", ""},                     {".UTF-8", ""},
  };
  for (const auto& [locale, tag] : cases) EXPECT_EQ(platform::normaliseLanguageTag(locale), tag) << locale;
}

struct EnvCase {
  const char* name;
  std::map<std::string, std::string> env;
  std::vector<std::string> expected;
};

TEST(PreferredLanguages, ReadsLanguageListThenTheMessagesLocale) {
  const std::vector<EnvCase> cases = {
      {"nothing set", {}, {}},
      {"LANG only", {{"LANG", "de_DE.UTF-8"}}, {"de-DE"}},
      {"LC_MESSAGES over LANG", {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, {"ja-JP"}},
      {"LC_ALL over both", {{"LC_ALL", "es_ES"}, {"LC_MESSAGES", "ja_JP"}, {"LANG", "de_DE"}}, {"es-ES"}},
      {"empty LC_ALL is unset", {{"LC_ALL", ""}, {"LANG", "fr_FR"}}, {"fr-FR"}},
      {"LANGUAGE list first, duplicates dropped",
       {{"LANGUAGE", "zh_TW:fr::de"}, {"LANG", "fr.UTF-8"}},
       {"zh-TW", "fr", "de"}},
      {"C locale reads as English", {{"LANG", "C.UTF-8"}}, {"en"}},
  };
  for (const auto& c : cases) {
    auto getenv = [&c](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(platform::preferredLanguages(getenv), c.expected) << c.name;
  }
}

}  // namespace
