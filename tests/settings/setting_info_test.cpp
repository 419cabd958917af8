/*
 * Checks which settings table is chosen from the Info.plist entries and how its strings are looked
 * up, plain or translated. The tests build a FixtureBundle first, because it points the main
 * bundle at a temporary folder, then write their tables and query the static functions of
 * SettingInfo. The fixture also clears the shared language bundle at both ends, so the French
 * bundle set in one test cannot colour another.
 */
#include "settings/setting_info.h"

#include <gtest/gtest.h>

#include "settings/settings_fixture.h"

namespace {

using settings::SettingInfo;
using settingstest::FixtureBundle;
namespace plist = platform::plist;

plist::Value table(const std::string& marker) {
  return plist::Dictionary{{"home_link", "https://" + marker + ".example/"}, {"product_name", marker}};
}

struct EditionCase {
  const char* name;
  plist::Dictionary info;
  std::string expectedResource;
};

TEST(SettingInfo, EditionChoosesItsResourceFromInfoPlist) {
  // DistributionName is matched as a substring, so "xabcx" selects BrisvaneSetting just as "abc"
  // does. It counts only when File Name is exactly "Sweepora": Keldrove with "abc" still gets
  // KeldroveSetting.
  const std::vector<EditionCase> cases = {
      {"Sweepora, DistributionName abc", {{"File Name", "Sweepora"}, {"DistributionName", "abc"}}, "BrisvaneSetting"},
      {"Sweepora, abc inside a word", {{"File Name", "Sweepora"}, {"DistributionName", "xabcx"}}, "BrisvaneSetting"},
      {"Sweepora, other distribution", {{"File Name", "Sweepora"}, {"DistributionName", "store"}}, "SweeporaSetting"},
      {"Sweepora, distribution missing", {{"File Name", "Sweepora"}}, "SweeporaSetting"},
      {"Keldrove ignores DistributionName", {{"File Name", "Keldrove"}, {"DistributionName", "abc"}}, "KeldroveSetting"},
      {"other letter case is another edition", {{"File Name", "sweepora"}, {"DistributionName", "abc"}},
       "sweeporaSetting"},
  };
  for (const auto& c : cases) {
    FixtureBundle bundle(c.info);
    // The four tables are present in every case and carry their own resource name as product_name,
    // so opening the wrong one shows up as a wrong name, not as an empty string.
    for (const char* resource : {"BrisvaneSetting", "SweeporaSetting", "KeldroveSetting", "sweeporaSetting"})
      bundle.write(std::string(resource) + ".plist", table(resource));
    EXPECT_EQ(SettingInfo::resourceName(), c.expectedResource) << c.name;
    EXPECT_EQ(SettingInfo::valueOf("product_name"), c.expectedResource) << c.name;
  }
}

TEST(SettingInfo, LooksUpStringValuesOnly) {
  FixtureBundle bundle({{"File Name", "Keldrove"}});
  bundle.write("KeldroveSetting.plist",
               plist::Dictionary{{"install_link", "https://keldrove.example/welcome"},
                                 {"category_select_text", "Select All"},
                                 {"build", int64_t{42}},
                                 {"links", plist::Array{"https://a.example"}}});

  EXPECT_EQ(SettingInfo::valueOf("install_link"), "https://keldrove.example/welcome");
  EXPECT_EQ(SettingInfo::valueOf("category_select_text"), "Select All");
  EXPECT_EQ(SettingInfo::valueOf("build"), "");  // a number is not in the table
  EXPECT_EQ(SettingInfo::valueOf("no_such_key"), "");
  // Four entries were written; the integer and the array are left out, which leaves two.
  EXPECT_EQ(SettingInfo::AllSettings().size(), 2u);
}

TEST(SettingInfo, LocalizedValueGoesThroughTheLanguageBundleAndFallsBackToTheValue) {
  FixtureBundle bundle({{"File Name", "Keldrove"}});
  bundle.write("KeldroveSetting.plist",
               plist::Dictionary{{"category_select_text", "Select All"}, {"help_link", "https://keldrove.example/help"}});
  bundle.writeStrings("fr", {{"Select All", "Tout sélectionner"}});

  EXPECT_EQ(SettingInfo::localizedValueOf("category_select_text"), "Select All");  // no bundle chosen yet
  model::LanguageBundle::set(platform::Bundle::main().localizationBundle("fr"));
  // The string table is keyed by the setting's value, not its key: category_select_text gives
  // "Select All", and that gives the French text.
  EXPECT_EQ(SettingInfo::localizedValueOf("category_select_text"), "Tout sélectionner");
  // The French table has no entry for this link, so the value itself comes back.
  EXPECT_EQ(SettingInfo::localizedValueOf("help_link"), "https://keldrove.example/help");
}

TEST(SettingInfo, MissingResourceGivesEmptyValues) {
  FixtureBundle bundle({{"File Name", "Keldrove"}});
  EXPECT_TRUE(SettingInfo::AllSettings().empty());
  EXPECT_EQ(SettingInfo::valueOf("home_link"), "");
}

}  // namespace
