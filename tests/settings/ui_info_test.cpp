/*
 * Checks how theme entries become MyUI records. One test hands keys and dictionaries straight to
 * recordFor(); the other reads a KeldroveUI.plist through a FixtureBundle, which also covers
 * finding the table by edition and the default record returned when an entry cannot be used.
 */
#include "settings/ui_info.h"

#include <gtest/gtest.h>

#include "settings/settings_fixture.h"

namespace {

using settings::MyUI;
using settings::UIInfo;
using settingstest::FixtureBundle;
namespace plist = platform::plist;

struct RecordCase {
  const char* key;
  plist::Dictionary style;
  MyUI expected;
};

TEST(UIInfo, KeyWordsDecideWhichEntriesAreRead) {
  // Starts from a default MyUI, so an expected record spells out only the fields that differ from
  // the defaults.
  auto record = [](auto&& change) {
    MyUI r;
    change(r);
    return r;
  };
  // Words in the key select the fields that are read: "color" takes red but not name, "button"
  // takes the b-prefixed values but not red, and "font" takes name, size, weight and colour. A key
  // with two words, like rescan_button_font, gets both groups. A font entry without a name becomes
  // "Times-Roman".
  const std::vector<RecordCase> cases = {
      {"table_title_font", {}, record([](MyUI& r) { r.name = "Times-Roman"; })},
      {"left_main_view_color", {{"red", int64_t{255}}, {"name", "Ignored"}}, record([](MyUI& r) { r.red = 255; })},
      {"rescan_button_font",
       {{"bred", int64_t{10}}, {"balpha", 0.5}},
       record([](MyUI& r) {
         r.name = "Times-Roman";
         r.bred = 10;
         r.balpha = 0.5;
       })},
      {"ok_button", {{"red", int64_t{200}}, {"name", "Liberation Sans"}, {"bgreen", int64_t{7}}},
       record([](MyUI& r) { r.bgreen = 7; })},
      {"table_Font", {{"red", int64_t{9}}, {"name", "X"}}, MyUI()},  // capital F is not "font"
      {"module_header_font",
       {{"name", "Liberation Sans Bold"}, {"size", 11.0}, {"weight", int64_t{700}}, {"red", int64_t{1}},
        {"green", 2.0}, {"blue", int64_t{3}}, {"alpha", int64_t{1}}},
       record([](MyUI& r) {
         r.name = "Liberation Sans Bold";
         r.size = 11;
         r.weight = 700;
         r.red = 1;
         r.green = 2;
         r.blue = 3;
       })},
  };
  for (const auto& c : cases) EXPECT_EQ(UIInfo::recordFor(c.key, c.style), c.expected) << c.key;
}

TEST(UIInfo, ReadsTheEditionThemeAndFallsBackForMissingKeys) {
  FixtureBundle bundle({{"File Name", "Keldrove"}});
  bundle.write("KeldroveUI.plist",
               plist::Dictionary{
                   {"main_table_select_color",
                    plist::Dictionary{{"red", int64_t{51}}, {"green", int64_t{102}}, {"blue", int64_t{153}},
                                      {"alpha", 0.5}}},
                   {"scan_button_font",
                    plist::Dictionary{{"name", "Liberation Sans"}, {"size", 16.0}, {"red", int64_t{255}},
                                      {"green", int64_t{255}}, {"blue", int64_t{255}}, {"bred", int64_t{13}},
                                      {"bgreen", int64_t{148}}, {"bblue", int64_t{136}}, {"balpha", 1.0}}},
                   {"broken_color", "not a dictionary"},
               });

  // The extra parentheses keep the macro from splitting its argument at the commas inside the
  // braces.
  EXPECT_EQ(UIInfo::nsColor("main_table_select_color"), (platform::Color{51, 102, 153, 0.5}));
  MyUI button = UIInfo::nsMyUI("scan_button_font");
  EXPECT_EQ(button.name, "Liberation Sans");
  EXPECT_EQ(button.size, 16.0);
  EXPECT_EQ(button.backgroundColor(), (platform::Color{13, 148, 136, 1.0}));
  // broken_color holds a string, so only two of the three entries count.
  EXPECT_EQ(UIInfo::AllUIs().size(), 2u);
  EXPECT_EQ(UIInfo::nsMyUI("broken_color"), MyUI());
  // An absent key gives a plain default record, even with "font" in its name; an empty dictionary
  // under such a key would give "Times-Roman".
  EXPECT_EQ(UIInfo::nsMyUI("missing_font"), MyUI());

  // A record is a copy: changing it leaves the table alone.
  button.size = 99;
  EXPECT_EQ(UIInfo::nsMyUI("scan_button_font").size, 16.0);
}

}  // namespace
