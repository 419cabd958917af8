#pragma once
// A fixture main bundle in a temporary folder: Info.plist, settings and theme
// tables, "<code>.lproj" string tables, plus private user defaults and usage
// log. While it lives, the main bundle, the user defaults and the usage log
// point into it; the edition word, catalogue and language state are reset on
// both ends. Header-only so the widget tests can share it.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"
#include "platform/resources/plist.h"
#include "platform/resources/user_defaults.h"
#include "platform/services/analytics.h"
#include "settings/switch_language_service.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace settingstest {

namespace plist = platform::plist;

class FixtureBundle {
 public:
  // Info.plist entries, e.g. {{"File Name", "Keldrove"}}.
  explicit FixtureBundle(plist::Dictionary info) {
    dir_.makeDir("bundle");
    write("Info.plist", plist::Value(std::move(info)));
    platform::Bundle::setMainResourcePathForTesting(resources());
    platform::UserDefaults::setStandardFileForTesting((dir_.path() / "config" / "defaults.plist").string());
    platform::analytics::setLogFileForTesting(logPath());
    platform::dispatch::drainMain();  // this thread owns the main queue
    reset();
  }
  ~FixtureBundle() {
    reset();
    platform::Bundle::setMainResourcePathForTesting("");
    platform::UserDefaults::setStandardFileForTesting("");
    platform::analytics::setLogFileForTesting("");
  }
  FixtureBundle(const FixtureBundle&) = delete;
  FixtureBundle& operator=(const FixtureBundle&) = delete;

  std::string resources() const { return (dir_.path() / "bundle").string(); }
  std::string logPath() const { return (dir_.path() / "data" / "analytics.log").string(); }

  // A property list below the bundle folder, e.g. "KeldroveSetting.plist".
  void write(const std::string& relative, const plist::Value& root) const {
    auto path = dir_.path() / "bundle" / relative;
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(plist::writeFile(path.string(), root, plist::Format::Xml));
  }
  // "<code>.lproj/English.strings" holding the given translations.
  void writeStrings(const std::string& code, plist::Dictionary entries) const {
    write(code + ".lproj/English.strings", plist::Value(std::move(entries)));
  }

 private:
  static void reset() {
    model::AppModuleService::resetForTesting();
    model::LanguageBundle::set(std::nullopt);
    settings::SwitchLanguageService::bundle.reset();
  }

  testsupport::TempDir dir_;
};

// Sets or clears locale variables for one test and restores them afterwards.
using LocaleEnv = std::vector<std::pair<std::string, std::string>>;

class ScopedLocaleEnv {
 public:
  explicit ScopedLocaleEnv(const LocaleEnv& values) {
    for (const char* name : kNames) env_.unset(name);
    for (const auto& [name, value] : values) env_.set(name, value);
  }

 private:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  testsupport::ScopedEnv env_;
};

}  // namespace settingstest
