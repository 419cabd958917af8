// The Configure window's settings sheet: typed sizes, the threshold picks
// and what a new showing reads.
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "platform/core/notification_center.h"
#include "settings/widgets/language_controller.h"
#include "pages/modules/duplicate/duplicate_and_similar_controller.h"
#include "pages/product_pages.h"
#include "pages_support/page_fixture.h"
#include "shell/page_factory.h"

namespace {

class SettingsSheet : public pagetest::PageFixture {};

TEST_F(SettingsSheet, TypedSizes) {
  const int64_t bound = std::numeric_limits<int64_t>::max() / 1024;
  struct Row {
    std::string text;
    bool accepted;
    int64_t stored;
  };
  const std::vector<Row> rows = {
      {"100", true, 100}, {" 100", true, 100}, {"-10", true, -10}, {"abc", false, 0}, {"1.5", false, 0},
      {"", false, 0},     {std::to_string(bound), true, bound},    {std::to_string(bound + 1), false, 0}};
  for (const Row& row : rows) {
    duplicates::DuplicateService::setSize(0);
    dialogs_.shown.clear();
    QDialog window;
    auto* sheet = new pages::DuplicateAndSimilarController(&window);
    window.show();
    sheet->duplicateText()->setText(QString::fromStdString(row.text));
    sheet->saveBtn()->click();
    EXPECT_EQ(duplicates::DuplicateService::size(), row.stored) << row.text;
    EXPECT_EQ(window.isVisible(), !row.accepted) << row.text;
    ASSERT_EQ(dialogs_.shown.size(), row.accepted ? 0u : 1u) << row.text;
    if (!row.accepted) {
      EXPECT_EQ(dialogs_.shown[0].text.title, "ERROR");
      EXPECT_EQ(dialogs_.shown[0].text.message, "The number entered can only be an integer");
    }
  }
}

TEST_F(SettingsSheet, PicksStoreAtOnceAndReopeningShowsTheValues) {
  std::unique_ptr<QDialog> window(pages::productPages().configureWindow());
  window->show();
  auto* sheet = window->findChild<pages::DuplicateAndSimilarController*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->duplicateText()->text(), "0");
  EXPECT_TRUE(sheet->thresholdItem(3)->isChecked());
  EXPECT_EQ(sheet->sortBtn()->text(), "Threshold:3");
  sheet->thresholdItem(5)->trigger();
  EXPECT_EQ(duplicates::SimilarService::threshold(), 5);
  EXPECT_EQ(sheet->sortBtn()->text(), "Threshold:5");
  sheet->duplicateText()->setText("250");
  window->close();  // without Save: the pick stays, the size does not
  EXPECT_EQ(duplicates::DuplicateService::size(), 0);

  std::unique_ptr<QDialog> again(pages::productPages().configureWindow());
  again->show();
  auto* reopened = again->findChild<pages::DuplicateAndSimilarController*>();
  EXPECT_TRUE(reopened->thresholdItem(5)->isChecked());
  EXPECT_FALSE(reopened->thresholdItem(3)->isChecked());
  reopened->duplicateText()->setText("250");
  reopened->saveBtn()->click();
  EXPECT_FALSE(again->isVisible());
  std::unique_ptr<QDialog> third(pages::productPages().configureWindow());
  third->show();
  EXPECT_EQ(third->findChild<pages::DuplicateAndSimilarController*>()->duplicateText()->text(), "250");
}

// A language chosen while the window is open relabels the whole window at
// once; a size being typed stays as typed.
TEST_F(SettingsSheet, OpenWindowTakesUpANewLanguage) {
  std::unique_ptr<QDialog> window(pages::productPages().configureWindow());
  window->show();
  auto* sheet = window->findChild<pages::DuplicateAndSimilarController*>();
  auto* chooser = window->findChild<settings::LanguageController*>()->findChild<QPushButton*>();
  ASSERT_TRUE(sheet && chooser);
  sheet->duplicateText()->setText("77");
  EXPECT_EQ(sheet->saveBtn()->text(), "Save");

  // What the shell does on a choice: the new bundle, then the notification.
  model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/de.lproj"));
  platform::NotificationCenter::defaultCenter().post(model::AppModuleService::fileName() + "changeLanguage");
  settle();
  auto german = [](const char* english) { return QString::fromStdString(model::LanguageBundle::localized(english)); };
  EXPECT_NE(german("Save"), "Save");
  EXPECT_EQ(window->windowTitle(), german("Configure"));
  EXPECT_EQ(sheet->saveBtn()->text(), german("Save"));
  EXPECT_EQ(sheet->sortBtn()->text(), german("Threshold") + ":3");
  EXPECT_EQ(chooser->text(), german("Language"));
  EXPECT_EQ(sheet->duplicateText()->text(), "77");

  // A closed window no longer listens.
  window.reset();
  model::LanguageBundle::set(std::nullopt);
  platform::NotificationCenter::defaultCenter().post(model::AppModuleService::fileName() + "changeLanguage");
  settle();
}

}  // namespace
