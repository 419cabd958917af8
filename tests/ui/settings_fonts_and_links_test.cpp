#include <QFontInfo>

#include <gtest/gtest.h>

#include "platform/gui/fonts.h"
#include "platform/gui/workspace.h"
#include "platform/resources/plist.h"
#include "settings/qt_app.h"

namespace {

TEST(Fonts, EveryThemeFontIsInstalled) {
  settingstest::ensureQtApp();
  auto theme = platform::plist::readFile(std::string(SWEEPORA_SOURCE_DIR) + "/resources/SweeporaUI.plist");
  ASSERT_TRUE(theme && theme->dictionary());
  for (const auto& [key, value] : *theme->dictionary()) {
    const auto* style = value.dictionary();
    const std::string* name = style ? style->string("name") : nullptr;
    if (name) {
      EXPECT_TRUE(platform::gui::hasFontNamed(*name)) << key << ": " << *name;
    }
  }
}

TEST(Fonts, NamesWithAStyleAndAliasesResolve) {
  settingstest::ensureQtApp();
  QFont bold = platform::gui::fontNamed("Liberation Sans Bold", 13);
  EXPECT_EQ(bold.family(), "Liberation Sans");
  EXPECT_TRUE(QFontInfo(bold).bold());
  EXPECT_DOUBLE_EQ(bold.pointSizeF(), 13);
  EXPECT_TRUE(QFontInfo(platform::gui::fontNamed("Liberation Serif-Italic", 10)).italic());
  EXPECT_TRUE(platform::gui::hasFontNamed("Arial"));
  EXPECT_TRUE(platform::gui::hasFontNamed("Times-Roman"));
}

TEST(Fonts, MissingFontFallsBackToTheDefaultFamilyAndIsLoggedOnce) {
  settingstest::ensureQtApp();
  testing::internal::CaptureStderr();
  QFont first = platform::gui::fontNamed("No Such Font Sweepora", 14);
  QFont second = platform::gui::fontNamed("No Such Font Sweepora", 9);
  std::string log = testing::internal::GetCapturedStderr();

  EXPECT_EQ(first.family(), platform::gui::systemFont(14).family());
  EXPECT_DOUBLE_EQ(first.pointSizeF(), 14);
  EXPECT_DOUBLE_EQ(second.pointSizeF(), 9);
  size_t mentions = 0;
  for (size_t at = log.find("No Such Font Sweepora"); at != std::string::npos;
       at = log.find("No Such Font Sweepora", at + 1))
    ++mentions;
  EXPECT_EQ(mentions, 1u) << log;
}

TEST(Links, OnlyWebLinksAreOpened) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://sweepora.example/help", true},
      {"http://sweepora.example/", true},
      {"HTTPS://SWEEPORA.EXAMPLE/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:team@sweepora.example", false},
      {"ftp://sweepora.example/", false},
      {"https://", false},
      {"sweepora.example/help", false},
      {"", false},
  };
  for (const auto& [link, web] : cases) EXPECT_EQ(platform::gui::isWebLink(link), web) << link;
  settingstest::ensureQtApp();
  EXPECT_FALSE(platform::gui::openWebLink("file:///etc/passwd"));
}

}  // namespace
