// A language switch with each page of the window shown, and with the
// popover's page shown, through all six interface languages: no text the
// user reads before a switch may stay in the former language, whether on
// the page shown at once or on the page when the user goes back to it.
#include <memory>
#include <set>
#include <string>

#include <QMainWindow>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/page_table.h"
#include "overview/overview_window.h"
#include "pages/product_pages.h"
#include "pages_support/shown_texts.h"
#include "platform/core/notification_center.h"
#include "platform/resources/bundle.h"
#include "settings/interface_languages.h"
#include "settings/switch_language_service.h"
#include "shell/application.h"
#include "shell/left_table_view_controller.h"
#include "shell/main_window_controller.h"
#include "shell/right_split_controller.h"
#include "shell/view_controller.h"

namespace {

using pagetest::LanguageTables;

std::string listed(const std::vector<QString>& texts) {
  std::string out;
  for (const QString& text : texts) out += "\n  \"" + text.toStdString() + "\"";
  return out;
}

class LanguageSwitch : public overviewtest::OverviewWindow {
 protected:
  LanguageSwitch() : tables_(platform::Bundle::main().resourcePath()) {}

  QMainWindow& window() const { return *app_->windowController->mainWindow(); }

  // As the Language menu does: store the choice, then tell the shell.
  void switchTo(std::string_view code) {
    settings::SwitchLanguageService::setUserLanguage(code);
    platform::NotificationCenter::defaultCenter().post(model::AppModuleService::fileName() + "changeLanguage");
    settle();
  }

  // Both halves show `pageName`, reached as the user reaches it.
  void show(const std::string& pageName) {
    if (pageName == model::PageTable::kCleanDoneView) {
      show("Junk File Detail");
      split()->cleanDoneViewTransition(true, 2, 4096, 3);
    } else {
      const auto [status, module] = model::PageTable::stringDeleteOverviewOrDetail(pageName);
      sidebar()->convertToNewView(model::PageTable::viewNameConvertViewNumber(module), status);
    }
    settle();
    ASSERT_EQ(shownPages(), std::make_pair(pageName, pageName));
  }

  LanguageTables tables_;
};

TEST_F(LanguageSwitch, TablesAreWholeAndTranslated) {
  ASSERT_GT(tables_.keyCount(), 200u);
  // Names, units and the like read the same everywhere; in the two languages
  // of another script every other word is translated.
  const std::set<std::string> sameEverywhere = {"Sweepora", "OK",  "Google Chrome", "Firefox", "Safari",
                                                "Facebook", "CPU", ".",             "KB",      "MB",
                                                "GB",       "TB",  "PB",            "EB"};
  for (const char* code : {"ja", "zh-Hant"})
    for (const std::string& key : tables_.untranslated(code))
      EXPECT_TRUE(sameEverywhere.count(key) != 0) << code << " leaves \"" << key << "\" in English";
}

TEST_F(LanguageSwitch, EveryPageFollowsEverySwitch) {
  ASSERT_NO_FATAL_FAILURE(switchTo("en"));
  const auto& codes = settings::kLanguageCodes;
  for (int64_t child = 0; child < model::PageTable::kPageCount; ++child) {
    const std::string pageName = *model::PageTable::pageName(child);
    for (size_t i = 0; i < codes.size(); ++i) {
      const std::string from(codes[i]);
      const std::string to(codes[(i + 1) % codes.size()]);
      SCOPED_TRACE(pageName + ": " + from + " -> " + to);
      ASSERT_NO_FATAL_FAILURE(show(pageName));
      const std::set<QString> before = pagetest::shownTexts(window());
      ASSERT_FALSE(before.empty());
      switchTo(to);
      std::set<QString> after = pagetest::shownTexts(window());
      ASSERT_NO_FATAL_FAILURE(show(pageName));
      after.merge(pagetest::shownTexts(window()));
      const auto left = tables_.leftInFormer(before, after, from, to);
      EXPECT_TRUE(left.empty()) << "left in " << from << ":" << listed(left);
    }
  }
}

TEST_F(LanguageSwitch, PopoverFollowsEverySwitchWhileShown) {
  ASSERT_NO_FATAL_FAILURE(switchTo("en"));
  std::unique_ptr<QWidget> popover(pages::productPages().statusPage());
  if (auto* page = dynamic_cast<shell::ViewController*>(popover.get())) page->loadViewIfNeeded();
  popover->show();
  settle(std::chrono::milliseconds(200));
  const auto& codes = settings::kLanguageCodes;
  for (size_t i = 0; i < codes.size(); ++i) {
    const std::string from(codes[i]);
    const std::string to(codes[(i + 1) % codes.size()]);
    SCOPED_TRACE(from + " -> " + to);
    const std::set<QString> before = pagetest::shownTexts(*popover);
    ASSERT_FALSE(before.empty());
    switchTo(to);
    const std::set<QString> after = pagetest::shownTexts(*popover);
    const auto left = tables_.leftInFormer(before, after, from, to);
    EXPECT_TRUE(left.empty()) << "left in " << from << ":" << listed(left);
    // Every word of the graphs whole: none cut to an ellipsis.
    for (const QString& text : after) EXPECT_FALSE(text.endsWith(QChar(0x2026))) << to << ": " << text.toStdString();
  }
}

}  // namespace
