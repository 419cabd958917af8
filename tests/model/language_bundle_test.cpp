#include "model/language_bundle.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

TEST(LanguageBundleTest, LooksUpTheEnglishTableAndFallsBackToTheText) {
  testsupport::TempDir dir;
  dir.makeDir("ja.lproj");
  ASSERT_TRUE(platform::plist::writeFile(dir.str() + "/ja.lproj/English.strings",
                                         platform::plist::Dictionary{{"OK", "\xE3\x81\xAF\xE3\x81\x84"}},
                                         platform::plist::Format::Xml));

  model::LanguageBundle::set(std::nullopt);
  EXPECT_EQ(model::LanguageBundle::localized("OK"), "OK");

  model::LanguageBundle::set(platform::Bundle(dir.str()).localizationBundle("ja"));
  EXPECT_EQ(model::LanguageBundle::localized("OK"), "\xE3\x81\xAF\xE3\x81\x84");
  EXPECT_EQ(model::LanguageBundle::localized("Cancel"), "Cancel");
  EXPECT_EQ(model::LanguageBundle::localized("OK", "Englsih"), "OK");
  model::LanguageBundle::set(std::nullopt);
}

}  // namespace
