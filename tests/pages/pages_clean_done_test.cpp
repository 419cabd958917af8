// The clean-done pair in the real window: two real cleans in a row, each
// ending on its module's picture and freed size, and Back to the module.
#include <filesystem>
#include <fstream>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include "cleaning/module_clean_service.h"
#include "model/page_table.h"
#include "pages/framework/clean_done_pages.h"
#include "shell/application.h"
#include "shell/left_table_view_controller.h"
#include "shell/page_factory.h"
#include "shell/root_view_controller.h"
#include "shell/status_item.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

class NoStatusItem : public shell::StatusItem {
 public:
  bool hasButton() const override { return false; }
  void setImage(const QIcon&) override {}
  void setAction(std::function<void()>) override {}
  void setMenu(QMenu*) override {}
  QRect buttonGeometry() const override { return {}; }
};

// A module's bottom Detail page that cleans as the real ones will.
class CleaningPage : public pages::RightBottomViewController {
 public:
  explicit CleaningPage(int64_t module) : module_(module) {}
  void clean() {
    if (!cleanModule(module_)) return;
    cleaning(nullptr, &cleanBtn, &total);
    cleaning::ModuleCleanService::cleanModule(module_, cleanReceiver());
  }
  void cleanDidEnd(const pages::CleanEnd& end) override { endClean(end, module_, {nullptr, &cleanBtn, &total}); }
  QPushButton cleanBtn;
  QLabel total;

 private:
  int64_t module_;
};

class PagesCleanDone : public PagesTest {
 protected:
  PagesCleanDone() {
    shell::PageMakerTable rows;
    for (int64_t module : {int64_t{2}, int64_t{3}}) {
      const int64_t index = *model::PageTable::childIndex(
          model::PageTable::detailPageName(model::PageTable::viewNumberConvertViewName(module)));
      rows[index] = {nullptr, [module]() -> shell::ViewController* { return new CleaningPage(module); }};
    }
    shell::setPageMakersForTesting(std::move(rows));
    app_ = shell::launchApplication(std::make_unique<NoStatusItem>(), {.crashReporting = false});
  }
  ~PagesCleanDone() override {
    app_.reset();
    shell::setPageMakersForTesting({});
  }

  shell::RootViewController* root() const {
    return qobject_cast<shell::RootViewController*>(app_->windowController->mainWindow()->centralWidget());
  }
  shell::LeftTableViewController* sidebar() const {
    return qobject_cast<shell::LeftTableViewController*>(root()->childViewController(0)->childViewController(0));
  }
  shell::RightSplitController* split() const {
    return qobject_cast<shell::RightSplitController*>(root()->childViewController(1));
  }
  template <class Page>
  Page* shown(int half) const {
    return dynamic_cast<Page*>(qobject_cast<shell::TabSwitchController*>(split()->childViewController(half))->shownPage());
  }

  // One checked real file per category of `module`.
  std::vector<std::filesystem::path> fill(int64_t module, const std::vector<std::pair<std::string, int>>& files) {
    std::vector<std::filesystem::path> paths;
    std::vector<model::Category> categories;
    for (const auto& [name, size] : files) {
      auto path = system_.home() / ".cache" / name;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << std::string(static_cast<size_t>(size), 'x');
      auto n = model::FolderInfo::make({.name = name, .size = size, .url = platform::Url::fileURLWithPath(path.string())});
      n->checked = 1;
      categories.push_back(category(name, {n}, size));
      paths.push_back(path);
    }
    model::AppModuleService::appModules()[static_cast<size_t>(module)].categories = std::move(categories);
    return paths;
  }

  std::unique_ptr<shell::Application> app_;
};

TEST_F(PagesCleanDone, TwoCleansInARowEndOnTheSecondModuleAndBackReturnsThere) {
  auto junkFiles = fill(2, {{"a.bin", 1000}, {"b.bin", 500}});
  sidebar()->convertToNewView(2, 1);
  auto* junkPage = shown<CleaningPage>(1);
  ASSERT_NE(junkPage, nullptr);
  dialogs_.answers = {0};
  junkPage->clean();
  ASSERT_TRUE(waitFor([&] { return shown<pages::RightTopCleanDoneViewController>(0) != nullptr; }));
  auto* top = shown<pages::RightTopCleanDoneViewController>(0);
  EXPECT_EQ(top->cleanSizeTextField()->text(), "2 KB");
  EXPECT_FALSE(top->imageViews()->pixmap().isNull());
  EXPECT_EQ(junkPage->cleanBtn.text(), "Clean");
  for (const auto& path : junkFiles) EXPECT_FALSE(std::filesystem::exists(path));

  auto* bottom = shown<pages::RightBottomCleanDoneViewController>(1);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(bottom->backBtn()->text(), "Back");
  bottom->backBtn()->click();
  EXPECT_EQ(shown<CleaningPage>(1), junkPage);
  EXPECT_EQ(pages::CleanDoneHandOver::moduleIndex, 2) << "Back leaves the hand-over";
  EXPECT_EQ(pages::CleanDoneHandOver::cleanSize, 1500);

  fill(3, {{"c.bin", 1'500'000}});
  sidebar()->convertToNewView(3, 1);
  auto* clutterPage = shown<CleaningPage>(1);
  ASSERT_NE(clutterPage, junkPage);
  dialogs_.answers = {0};
  clutterPage->clean();
  ASSERT_TRUE(waitFor([&] { return shown<pages::RightTopCleanDoneViewController>(0) != nullptr; }));
  EXPECT_EQ(top->cleanSizeTextField()->text(), "1.5 MB");
  EXPECT_EQ(pages::CleanDoneHandOver::moduleIndex, 3);
  bottom->backBtn()->click();
  EXPECT_EQ(shown<CleaningPage>(1), clutterPage);
  EXPECT_EQ(split()->currentRightTopController(), "Clutter Detail");
}

TEST(PagesFactory, CleanDoneSlotHoldsTheRealPairAndTestRowsReplaceOthers) {
  settingstest::ensureQtApp();
  const int64_t cleanDone = *model::PageTable::childIndex("cleanDoneView");
  std::unique_ptr<shell::ViewController> top(shell::makeTopPage(cleanDone));
  std::unique_ptr<shell::ViewController> bottom(shell::makeBottomPage(cleanDone));
  EXPECT_NE(dynamic_cast<pages::RightTopCleanDoneViewController*>(top.get()), nullptr);
  EXPECT_NE(dynamic_cast<pages::RightBottomCleanDoneViewController*>(bottom.get()), nullptr);
  shell::setPageMakersForTesting({{3, {nullptr, []() -> shell::ViewController* { return new CleaningPage(2); }}}});
  std::unique_ptr<shell::ViewController> replaced(shell::makeBottomPage(3));
  std::unique_ptr<shell::ViewController> stillPlaceholder(shell::makeTopPage(3));
  shell::setPageMakersForTesting({});
  EXPECT_NE(dynamic_cast<CleaningPage*>(replaced.get()), nullptr);
  EXPECT_EQ(dynamic_cast<pages::RightTopViewController*>(stillPlaceholder.get()), nullptr);
}

TEST_F(PagesCleanDone, CancelledConfirmationTouchesNothing) {
  auto files = fill(2, {{"keep.bin", 10}});
  sidebar()->convertToNewView(2, 1);
  dialogs_.answers = {1};
  shown<CleaningPage>(1)->clean();
  QCoreApplication::processEvents();
  EXPECT_TRUE(std::filesystem::exists(files[0]));
  EXPECT_EQ(split()->currentRightTopController(), "Junk File Detail");
  EXPECT_TRUE(shown<CleaningPage>(1)->cleanBtn.isEnabled());
}

}  // namespace
}  // namespace pagestest
