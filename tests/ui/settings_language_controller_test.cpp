#include "settings/widgets/language_controller.h"

#include <filesystem>

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/core/notification_center.h"
#include "settings/qt_app.h"
#include "settings/settings_fixture.h"
#include "settings/switch_language_service.h"

namespace {

using settings::LanguageController;
using settings::SwitchLanguageService;
using settingstest::FixtureBundle;

class LanguageControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* code : {"en", "ja", "fr", "es", "de", "zh-Hant"}) bundle_.writeStrings(code, {{"OK", "ok"}});
    token_ = platform::NotificationCenter::defaultCenter().addObserver(
        "KeldrovechangeLanguage", [this](const platform::Notification&) {
          ++posts_;
          storedAtPost_ = platform::UserDefaults::standard().string(SwitchLanguageService::LocalLanguageKey);
        });
  }
  void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(token_); }

  QAction* item(const QString& title) {
    for (QAction* a : page_.languageMenu()->actions())
      if (a->text() == title) return a;
    return nullptr;
  }
  std::optional<std::string> stored() {
    return platform::UserDefaults::standard().string(SwitchLanguageService::LocalLanguageKey);
  }

  QApplication* app_ = settingstest::ensureQtApp();  // before any widget
  FixtureBundle bundle_{{{"File Name", "Keldrove"}}};
  LanguageController page_;
  platform::NotificationCenter::Token token_ = 0;
  int posts_ = 0;
  std::optional<std::string> storedAtPost_;
};

TEST_F(LanguageControllerTest, MenuOffersTheSixLanguagesByEnglishName) {
  QStringList titles;
  for (QAction* a : page_.languageMenu()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"English", "Japanese", "French", "Spanish", "German", "Chinese(Traditional)"}));
}

TEST_F(LanguageControllerTest, ChoosingStoresThenPostsOnce) {
  item("Chinese(Traditional)")->trigger();

  EXPECT_EQ(posts_, 1);
  EXPECT_EQ(storedAtPost_, "zh-Hant");  // stored before the shell hears of it
  ASSERT_TRUE(SwitchLanguageService::getBundle());
  EXPECT_EQ(std::filesystem::path(SwitchLanguageService::getBundle()->resourcePath()).filename(), "zh-Hant.lproj");
  platform::UserDefaults reread(platform::UserDefaults::standard().filePath());
  EXPECT_EQ(reread.string(SwitchLanguageService::LocalLanguageKey), "zh-Hant");
}

TEST_F(LanguageControllerTest, ChoosingTheCurrentLanguageStillPosts) {
  item("German")->trigger();
  auto before = SwitchLanguageService::getBundle();
  std::filesystem::remove(platform::UserDefaults::standard().filePath());

  item("German")->trigger();

  EXPECT_EQ(posts_, 2);
  EXPECT_TRUE(SwitchLanguageService::getBundle() == before);
  EXPECT_FALSE(std::filesystem::exists(platform::UserDefaults::standard().filePath()));
}

TEST_F(LanguageControllerTest, UnknownTitleStoresNothingButPosts) {
  QAction deutsch("Deutsch");
  QAction lower("german");
  page_.changeLanguageAction(&deutsch);
  page_.changeLanguageAction(&lower);

  EXPECT_EQ(posts_, 2);
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(LanguageControllerTest, SenderThatIsNotAMenuItemIsIgnored) {
  QPushButton button("German");
  page_.changeLanguageAction(&button);
  page_.changeLanguageAction(nullptr);

  EXPECT_EQ(posts_, 0);
  EXPECT_EQ(stored(), std::nullopt);
}

}  // namespace
