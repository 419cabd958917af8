// The bundle's own resources hold every key the code reads: the settings and
// theme keys, and each English text shown (in all six string tables). A key
// missing here would otherwise show up as a blank label or a black button.
// Keys are taken from the fixed lists below and from the sources themselves
// (string literals passed to the lookups), so new call sites are covered.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "platform/core/dispatch.h"
#include "platform/resources/bundle.h"
#include "platform/resources/picture_table.h"
#include "platform/resources/plist.h"
#include "settings/interface_languages.h"
#include "settings/setting_info.h"
#include "settings/ui_info.h"

namespace {

namespace fs = std::filesystem;
namespace plist = platform::plist;
using StringSet = std::set<std::string>;

const fs::path kResources = fs::path(SWEEPORA_SOURCE_DIR) / "resources";

// Every edition's settings table holds these.
const StringSet kSettingKeys = {
    "product_name", "home_link", "support_link", "product_link", "help_link", "feedback_link",
    "checkForUpdate_link", "facebook_link", "install_link", "sendEmail_link", "first-launch-title-text",
    "first-launch-description-text", "firstLogin_title", "firstLogin_top_title",
    "firstLogin_emailText_placeholderString_title", "category_select_text", "category_unselect_text",
    "shred_sameFile_text", "delete_shred_title", "delete_fail_shred_title", "close_chrome_browser",
    "close_firefox_browser", "close_safari_browser", "Please close safari browser",
};

// Every edition's theme holds these; "charts-color-N" for every slice and
// legend row a chart can show.
StringSet themeKeys() {
  StringSet keys = {
      "cpu_user_fill_color", "cpu_user_stroke_color", "cpu_system_fill_color", "cpu_system_stroke_color",
      "cpu_nice_fill_color", "cpu_nice_stroke_color", "cpu_idle_fill_color", "cpu_idle_stroke_color",
      "memory_active_fill_color", "memory_active_stroke_color", "memory_inactive_fill_color",
      "memory_inactive_stroke_color", "memory_wired_fill_color", "memory_wired_stroke_color",
      "memory_compressed_fill_color", "memory_compressed_stroke_color", "memory_free_fill_color",
      "memory_free_stroke_color", "disk_apps_fill_color", "disk_apps_stroke_color", "disk_document_fill_color",
      "disk_document_stroke_color", "disk_backup_fill_color", "disk_backup_stroke_color", "disk_other_fill_color",
      "disk_other_stroke_color", "disk_available_fill_color", "disk_available_stroke_color",
      "battery_charged_fill_color", "battery_charged_stroke_color", "battery_empty_fill_color",
      "battery_empty_stroke_color", "charts-center-color", "left_main_view_color", "left_table_main_view_color",
      "main_module_select_color", "right_main_view_color", "main_table_select_color", "main_category_select_color",
      "horizontalLine-center-color", "firstLoginModule_top_view_color", "firstLoginModule_main_view_color",
      "firstLoginModule_bottom_view_color", "firstLoginModule_top_text_color", "table_background_date_font",
      "category_size_font", "category_select_font", "module_header_font", "logo_text_font", "module_name_font",
      "module_name_select_font", "firstLoginModule_launch-text_font", "firstLoginModule_login-descption_font",
      "firstLoginModule_login-text_color", "firstLoginModule_login-text_font",
      "firstLoginModule_login-top_title_font", "module_title_font", "select_size_font",
      "select_numberAndsize_font", "category_title_font", "category_description_font", "category_size_text_font",
      "table_title_font", "table_size_font", "table_path_font", "table_date_font", "status_title_font",
      "status_category_size_font", "status_review_button_font", "scan_button_font", "dashboard_graphic_font",
      "module_scan_button_font", "detail_scan_button_font", "rescan_button_font",
  };
  for (int i = 1; i <= 12; ++i) keys.insert("charts-color-" + std::to_string(i));
  return keys;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// String literals passed to one of `calls` anywhere under src/.
StringSet literalsPassedTo(const std::string& calls) {
  const std::regex pattern("\\b(?:" + calls + ")\\(\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*[,)]");
  StringSet found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(SWEEPORA_SOURCE_DIR) / "src")) {
    auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string text = readText(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
      std::string literal = (*it)[1];
      literal = std::regex_replace(literal, std::regex(R"(\\(["\\]))"), "$1");
      found.insert(literal);
    }
  }
  return found;
}

// Every match of `pattern`'s first group anywhere under src/.
StringSet sourceMatches(const std::regex& pattern) {
  StringSet found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(SWEEPORA_SOURCE_DIR) / "src")) {
    auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string text = readText(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[1]);
  }
  return found;
}

plist::Dictionary readDictionary(const fs::path& path) {
  auto root = plist::readFile(path.string());
  if (!root || !root->dictionary()) {
    ADD_FAILURE() << path << " is not a property list with a dictionary at its root";
    return {};
  }
  return *root->dictionary();
}

class BundleResources : public ::testing::Test {
 protected:
  void SetUp() override {
    auto info = readDictionary(kResources / "Info.plist");
    ASSERT_NE(info.string("File Name"), nullptr) << "Info.plist has no \"File Name\"";
    platform::Bundle::setMainResourcePathForTesting(kResources.string());
    platform::dispatch::drainMain();
    model::AppModuleService::resetForTesting();
    for (std::string_view code : settings::kLanguageCodes) {
      tables_[std::string(code)] = readDictionary(kResources / (std::string(code) + ".lproj") / "English.strings");
    }
  }
  void TearDown() override {
    model::AppModuleService::resetForTesting();
    platform::Bundle::setMainResourcePathForTesting("");
  }

  // Each text must have a translation in all six tables.
  void expectTranslated(const StringSet& texts, const std::string& what) {
    for (const auto& [code, table] : tables_) {
      for (const auto& text : texts) {
        EXPECT_NE(table.string(text), nullptr) << what << " \"" << text << "\" is missing from " << code << ".lproj";
      }
    }
  }

  std::map<std::string, plist::Dictionary> tables_;
};

TEST_F(BundleResources, StringTablesHoldTheSameKeysAsStrings) {
  const auto& english = tables_.at("en");
  ASSERT_FALSE(english.empty());
  for (const auto& [code, table] : tables_) {
    StringSet keys;
    for (const auto& [key, value] : table) {
      keys.insert(key);
      EXPECT_NE(value.string(), nullptr) << code << ".lproj: \"" << key << "\" is not a string";
      EXPECT_FALSE(value.string() && value.string()->empty()) << code << ".lproj: \"" << key << "\" is empty";
    }
    StringSet englishKeys;
    for (const auto& entry : english) englishKeys.insert(entry.first);
    EXPECT_EQ(keys, englishKeys) << code << ".lproj differs from en.lproj";
  }
  for (const auto& [key, value] : english) EXPECT_EQ(*value.string(), key) << "en.lproj translates \"" << key << "\"";
}

TEST_F(BundleResources, SettingsTableHoldsEveryKeyAndTranslatesEveryText) {
  const std::string resource = settings::SettingInfo::resourceName() + ".plist";
  auto raw = readDictionary(kResources / resource);
  StringSet keys = kSettingKeys;
  keys.merge(literalsPassedTo("valueOf|localizedValueOf"));

  StringSet texts;
  for (const auto& key : keys) {
    const std::string* value = raw.string(key);
    ASSERT_NE(value, nullptr) << resource << " lacks the string \"" << key << "\"";
    EXPECT_EQ(settings::SettingInfo::valueOf(key), *value);
    if (key.ends_with("_link")) {
      EXPECT_TRUE(value->starts_with("https://")) << key << " = " << *value;
    } else {
      texts.insert(*value);
    }
  }
  expectTranslated(texts, "settings text");
}

TEST_F(BundleResources, ThemeHoldsEveryKeyAsAStyle) {
  const std::string resource = model::AppModuleService::fileName() + "UI.plist";
  auto raw = readDictionary(kResources / resource);
  StringSet keys = themeKeys();
  keys.merge(literalsPassedTo("nsMyUI|nsColor|nsFontColor|themeColor"));
  const auto table = settings::UIInfo::AllUIs();
  for (const auto& key : keys) {
    const plist::Dictionary* style = raw.dictionary(key);
    ASSERT_NE(style, nullptr) << resource << " lacks the style \"" << key << "\"";
    bool isFont = key.find("font") != std::string::npos;
    EXPECT_TRUE(!isFont || style->string("name")) << key << " names no font";
    EXPECT_TRUE(table.contains(key)) << key;
  }
}

TEST_F(BundleResources, EveryTextTheCodeShowsIsTranslated) {
  StringSet texts = literalsPassedTo("localized|L");
  EXPECT_TRUE(texts.contains("Confirm")) << "the source scan found nothing";
  expectTranslated(texts, "text");
}

TEST_F(BundleResources, CatalogueTextsAreTranslated) {
  auto root = plist::readFile((kResources / (model::AppModuleService::fileName() + "Modules.plist")).string());
  ASSERT_TRUE(root && root->array());
  StringSet texts;
  auto add = [&texts](const plist::Dictionary& d, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
      if (const std::string* s = d.string(key); s && !s->empty()) texts.insert(*s);
  };
  for (const auto& module : *root->array()) {
    const plist::Dictionary* m = module.dictionary();
    ASSERT_NE(m, nullptr);
    add(*m, {"title", "description"});
    for (const char* list : {"features", "categories"}) {
      if (const plist::Array* items = m->array(list)) {
        for (const auto& item : *items)
          if (const plist::Dictionary* d = item.dictionary()) add(*d, {"title", "description"});
      }
    }
  }
  expectTranslated(texts, "catalogue text");
}

// Every picture the pages will show is found: the catalogue's and those the
// engines and the shell name. (A language flag the bundle lacks falls back to
// the folder icon by design, so flags are not listed here.)
TEST_F(BundleResources, EveryPictureNamedResolvesToAFile) {
  auto root = plist::readFile((kResources / (model::AppModuleService::fileName() + "Modules.plist")).string());
  ASSERT_TRUE(root && root->array());
  StringSet names;
  auto addImage = [&names](const plist::Dictionary& d) {
    if (const std::string* image = d.string("image")) names.insert(*image);
  };
  for (const auto& module : *root->array()) {
    const plist::Dictionary* m = module.dictionary();
    ASSERT_NE(m, nullptr);
    const std::string* tab = m->string("tab");
    if (!tab || *tab != "Header") addImage(*m);  // section headers show no picture
    for (const char* list : {"features", "categories"}) {
      if (const plist::Array* items = m->array(list)) {
        for (const auto& item : *items)
          if (const plist::Dictionary* d = item.dictionary()) addImage(*d);
      }
    }
  }
  const size_t fromCatalogue = names.size();
  EXPECT_GT(fromCatalogue, 20u) << "the catalogue scan found almost nothing";

  // Names passed straight to a lookup, and the named picture constants.
  names.merge(literalsPassedTo("imageNamed|bundleImage|bundleIcon"));
  names.merge(sourceMatches(std::regex(R"re(\b\w*(?:Icon|AppCache)\s*=\s*"([^"]+)")re")));
  EXPECT_TRUE(names.contains("Photo_Junk") && names.contains("firefox")) << "the source scan found nothing";
  // The Privacy kinds take theirs from a table.
  names.merge(StringSet{"Private_Visit", "Private_Download", "Private_Keyword", "Private_Cookie", "Private_Login",
                        "Private_AutoFill", "Private_LocalStroge"});

  // Listed in the picture table too, which the UI tests draw with and
  // without an icon theme.
  StringSet listed;
  for (const auto& row : platform::pictureTable()) listed.emplace(row.name);
  for (const auto& name : names) {
    const std::string path = platform::Bundle::imageNamed(name).filePath;
    EXPECT_FALSE(path.empty()) << "no picture \"" << name << "\" in " << (kResources / "images");
    EXPECT_TRUE(path.empty() || fs::is_regular_file(path)) << path;
    EXPECT_TRUE(listed.contains(name)) << "\"" << name << "\" is not in the picture table";
  }
}

}  // namespace
