// The clean-done pair in the real window: two real cleans in a row, each
// ending on its module's picture and freed size, and Back to the module.
#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include "cleaning/module_clean_service.h"
#include "model/page_table.h"
#include "pages/framework/clean_done_pages.h"
#include "pages/framework/clean_end.h"
#include "pages/product_pages.h"
#include "pages_fixture.h"
#include "pages_support/no_status_item.h"
#include "shell/application.h"
#include "shell/left_table_view_controller.h"
#include "shell/page_factory.h"
#include "shell/root_view_controller.h"
#include "shell/status_item.h"
#include "support/act_as_nobody.h"
#include "support/cleaning/scripted_relay.h"

namespace pagestest {
namespace {

using pagetest::NoStatusItem;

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
    application_ = shell::launchApplication(std::make_unique<NoStatusItem>(), {.crashReporting = false, .pages = pages::productPages()});
  }
  ~PagesCleanDone() override {
    application_.reset();
    shell::setPageMakersForTesting({});
  }

  shell::RootViewController* root() const {
    return qobject_cast<shell::RootViewController*>(application_->windowController->mainWindow()->centralWidget());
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
      auto path = home() / ".cache" / name;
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

  std::unique_ptr<shell::Application> application_;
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
  EXPECT_EQ(shell::CleanDoneHandOver::moduleIndex, 2) << "Back leaves the hand-over";
  EXPECT_EQ(shell::CleanDoneHandOver::cleanSize, 1500);

  fill(3, {{"c.bin", 1'500'000}});
  sidebar()->convertToNewView(3, 1);
  auto* clutterPage = shown<CleaningPage>(1);
  ASSERT_NE(clutterPage, junkPage);
  dialogs_.answers = {0};
  clutterPage->clean();
  ASSERT_TRUE(waitFor([&] { return shown<pages::RightTopCleanDoneViewController>(0) != nullptr; }));
  EXPECT_EQ(top->cleanSizeTextField()->text(), "1.5 MB");
  EXPECT_EQ(shell::CleanDoneHandOver::moduleIndex, 3);
  bottom->backBtn()->click();
  EXPECT_EQ(shown<CleaningPage>(1), clutterPage);
  EXPECT_EQ(split()->currentRightTopController(), "Clutter Detail");
}

// The end of a clean as the user sees it, for each way the helper answers:
// what failed is never shown as done, and stays listed and checked.
TEST_F(PagesCleanDone, CleanEndsThroughTheHelper) {
  namespace fs = std::filesystem;
  using testsupport::ScriptedRelay;
  ScriptedRelay::Script installFails = [](const ScriptedRelay::Request& request, ScriptedRelay& relay) {
    relay.installFail(request.id, "1021");
  };
  const struct Case {
    const char* name;
    ScriptedRelay::Script script;
    bool withOpenFile;  // a file the clean removes itself
    bool checked;
    const char* alert;  // "" for none
    bool cleanDone;
    const char* freed;
    bool lockedStays;  // still listed
  } cases[] = {
      {"helper removes all", testsupport::helperRemovesAll(), true, true, "", true, "1 KB", false},
      {"helper refuses one", testsupport::helperFails({"locked.bin"}), true, true, "Clean Failed", true, "100 bytes", true},
      {"helper refuses all there was", testsupport::helperFails({"locked.bin"}), false, true, "Clean Failed", false, "", true},
      {"helper cannot be installed", installFails, false, true, "Clean Failed", false, "", true},
      {"nothing checked", testsupport::helperRemovesAll(), true, false, "", true, "Zero KB", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sidebar()->convertToNewView(0, 0);
    dialogs_.shown.clear();
    fs::permissions(dir().path(), fs::perms(0755));
    const fs::path open = dir().path() / "open";
    const fs::path locked = dir().path() / "locked";
    for (const fs::path& folder : {open, locked}) {
      if (fs::exists(folder)) fs::permissions(folder, fs::perms(0777));
      fs::remove_all(folder);
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms(0777));
    }
    auto make = [&](const fs::path& path, int size) {
      std::ofstream(path) << std::string(static_cast<size_t>(size), 'x');
      auto n = model::FolderInfo::make({.name = path.filename().string(), .size = size,
                                        .url = platform::Url::fileURLWithPath(path.string())});
      n->checked = c.checked ? 1 : 0;
      return n;
    };
    std::vector<model::FolderInfoPtr> files;
    if (c.withOpenFile) files.push_back(make(open / "open.bin", 100));
    auto lockedFile = make(locked / "locked.bin", 900);
    files.push_back(lockedFile);
    fs::permissions(locked, fs::perms(0555));
    model::AppModuleService::appModules()[2].categories = std::vector<model::Category>{category("User Cache", files, 1000)};
    ScriptedRelay relay(c.script);
    useRelay(relay);
    sidebar()->convertToNewView(2, 1);
    auto* page = shown<CleaningPage>(1);
    ASSERT_NE(page, nullptr);
    dialogs_.answers = {0, 0};
    {
      testsupport::ActAsNobody nobody;
      page->clean();
      ASSERT_TRUE(waitFor([&] { return page->cleanBtn.isEnabled(); }));
    }
    fs::permissions(locked, fs::perms(0777));
    std::vector<std::string> titles;
    for (const auto& shownAlert : dialogs_.shown) titles.push_back(shownAlert.text.title.toStdString());
    std::vector<std::string> expected = {"Confirmation"};
    if (*c.alert) expected.push_back(c.alert);
    EXPECT_EQ(titles, expected);
    if (*c.alert) {
      const QString wanted = c.name == std::string("helper cannot be installed")
                                 ? QString::fromStdString(pages::helperFailureMessage("1021"))
                                 : "locked.bin";
      EXPECT_TRUE(dialogs_.shown.back().text.message.contains(wanted)) << dialogs_.shown.back().text.message.toStdString();
    }
    auto* top = shown<pages::RightTopCleanDoneViewController>(0);
    EXPECT_EQ(top != nullptr, c.cleanDone);
    if (top) {
      EXPECT_EQ(top->cleanSizeTextField()->text(), c.freed);
    }
    EXPECT_EQ(fs::exists(open / "open.bin"), c.withOpenFile && !c.checked);
    const auto& left = model::AppModuleService::appModules()[2].categories->front().files;
    const bool listed = std::find(left.begin(), left.end(), lockedFile) != left.end();
    EXPECT_EQ(listed, c.lockedStays);
    if (listed && c.checked) {
      EXPECT_EQ(lockedFile->checked, 1) << "what stayed keeps its check mark";
    }
  }
}

TEST(PagesFactory, CleanDoneSlotHoldsTheRealPairAndTestRowsReplaceOthers) {
  settingstest::ensureQtApp();
  const int64_t cleanDone = *model::PageTable::childIndex("cleanDoneView");
  const shell::PageCatalog product = pages::productPages();
  std::unique_ptr<shell::ViewController> top(shell::makeTopPage(product, cleanDone));
  std::unique_ptr<shell::ViewController> bottom(shell::makeBottomPage(product, cleanDone));
  EXPECT_NE(dynamic_cast<pages::RightTopCleanDoneViewController*>(top.get()), nullptr);
  EXPECT_NE(dynamic_cast<pages::RightBottomCleanDoneViewController*>(bottom.get()), nullptr);
  shell::setPageMakersForTesting({{3, {nullptr, []() -> shell::ViewController* { return new CleaningPage(2); }}}});
  std::unique_ptr<shell::ViewController> replaced(shell::makeBottomPage(product, 3));
  std::unique_ptr<shell::ViewController> stillPlaceholder(shell::makeTopPage(product, 3));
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
