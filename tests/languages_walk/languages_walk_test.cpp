// The window in each of the six interface languages, on a real X server at
// its first size (1040 x 720): System Status, the LargeAndOld File results,
// the Duplicate copies of a picture, the Privacy visits, the Shredder and
// the Configure window, and the popover, each saved as
// "<page>_<language>.png". On every one no label, button or sidebar row may
// show less than its whole text, and a list's scroll bar stands where the
// list is. Each language is chosen while the Shredder and the popover are
// shown, and nothing either shows may stay in the language before.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "model/module_index.h"
#include "model/page_table.h"
#include "pages/framework/category_dd.h"
#include "pages/framework/category_table_view.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages/modules/detail/detail_top_page.h"
#include "pages/modules/duplicate/duplicate_tab_switch_controller.h"
#include "pages/modules/duplicate/duplicate_top_detail_controller.h"
#include "pages/modules/duplicate/duplicate_top_kind_controller.h"
#include "pages/modules/privacy/privacy_detail_dd.h"
#include "pages/modules/privacy/privacy_top_detail_controller.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages/overview/shredder_overview_pages.h"
#include "pages/product_pages.h"
#include "pages_support/cut_texts.h"
#include "pages_support/shown_texts.h"
#include "pages_support/xvfb_walk.h"
#include "platform/core/notification_center.h"
#include "platform/resources/bundle.h"
#include "privacypages/browser_profiles.h"
#include "settings/switch_language_service.h"
#include "shell/page_factory.h"
#include "shell/popover.h"
#include "shell/right_split_controller.h"

namespace {

namespace fs = std::filesystem;
namespace mi = model::module_index;

constexpr const char* kLanguages[] = {"en", "ja", "fr", "es", "de", "zh-Hant"};
// Deep enough that no list at the window's first size shows it whole.
constexpr const char* kDeep = "Projects/customer-archive-2019/quarterly-reports/final-versions/approved";

class LanguagesWalk {
 public:
  explicit LanguagesWalk(pagetest::XvfbWalk& walk) : walk_(walk) {}

  shell::ViewController* page(int half, const std::string& name) const {
    return walk_.split()->childViewController(half)->childViewController(*model::PageTable::childIndex(name));
  }
  bool shows(const std::string& name) {
    return walk_.waitFor([&] { return walk_.shownPages() == std::vector<std::string>{name, name}; },
                         std::chrono::seconds(60));
  }
  // Scan from the module's overview; its results stay for later visits.
  void scan(int64_t row, const std::string& module) {
    walk_.clickSidebarRow(static_cast<int>(row));
    ASSERT_TRUE(shows(module + " Overview"));
    walk_.click(dynamic_cast<pages::BottomOverviewPage*>(page(1, module + " Overview"))->scanBtn());
    ASSERT_TRUE(shows(module + " Detail"));
  }
  // As the Language menu does: store the choice, then tell the shell.
  void switchTo(const std::string& code) {
    settings::SwitchLanguageService::setUserLanguage(code);
    platform::NotificationCenter::defaultCenter().post(model::AppModuleService::fileName() + "changeLanguage");
    walk_.pump(std::chrono::milliseconds(200));
  }
  // The screenshot, then every text that does not fit reported.
  void look(const std::string& name, const std::string& code) {
    walk_.pump(std::chrono::milliseconds(300));
    walk_.shot(name + "_" + code);
    for (const std::string& cut : pagetest::cutTexts(*walk_.window())) ADD_FAILURE() << name << "_" << code << ": " << cut;
  }

 private:
  pagetest::XvfbWalk& walk_;
};

// How dark the bar looks over a band of its height (0 white ... 255 black).
double darkness(const QImage& bar, double from, double to) {
  double sum = 0;
  int count = 0;
  for (int y = static_cast<int>(from * bar.height()); y < static_cast<int>(to * bar.height()); ++y)
    for (int x = 0; x < bar.width(); ++x, ++count) sum += 255 - qGray(bar.pixel(x, y));
  return count == 0 ? 0 : sum / count;
}

// A list scrolled to its top has its scroll bar's thumb - the darkest part of
// the bar, as the user sees it - at the top too, and at the bottom at the end.
void expectScrollBarFollows(QAbstractItemView* list, pagetest::XvfbWalk& walk, const std::string& where) {
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << where << ": the list should need its scroll bar";
  list->scrollToTop();
  walk.pump();
  EXPECT_EQ(bar->value(), bar->minimum()) << where;
  EXPECT_EQ(list->indexAt(QPoint(4, 4)).row(), 0) << where;
  EXPECT_FALSE(bar->invertedAppearance()) << where;
  // As drawn over the list: the bar's own picture is translucent.
  auto barLook = [bar] { return bar->window()->grab(QRect(bar->mapTo(bar->window(), QPoint(0, 0)), bar->size())).toImage(); };
  QImage look = barLook();
  EXPECT_GT(darkness(look, 0.05, 0.2), darkness(look, 0.8, 0.95) + 20) << where << ": thumb not at the top";
  list->scrollToBottom();
  walk.pump();
  EXPECT_EQ(bar->value(), bar->maximum()) << where;
  EXPECT_GT(list->indexAt(QPoint(4, 4)).row(), 0) << where;
  look = barLook();
  EXPECT_GT(darkness(look, 0.8, 0.95), darkness(look, 0.05, 0.2) + 20) << where << ": thumb not at the bottom";
  list->scrollToTop();
  walk.pump();
}

TEST(LanguagesWalk, EveryPageWholeInSixLanguages) {
  pagetest::XvfbWalk walk(SWEEPORA_WALK_ARTIFACT_DIR);
  LanguagesWalk w(walk);
  // Large, old files deep in the home folder, sparse (no blocks written).
  std::vector<fs::path> big;
  for (int i = 0; i < 24; ++i) {
    const fs::path file = walk.writeFile(std::string(kDeep) + "/customer-presentation-master-copy-" +
                                         std::to_string(i) + "-with-annotations.iso");
    fs::resize_file(file, (120LL + i) * 1024 * 1024);
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * 730));
    big.push_back(file);
  }
  // Two copies of one picture, far down the home folder.
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(QColor(30, 144, 255));
  const fs::path pictures = walk.makeDir(std::string("Documents/") + kDeep + "/holiday-pictures-from-the-beach");
  const fs::path jpeg = pictures / "beach-sunset-panorama-with-the-whole-family.jpg";
  ASSERT_TRUE(picture.save(QString::fromStdString(jpeg.string()), "JPG"));
  fs::copy_file(jpeg, pictures / "beach-sunset-panorama-with-the-whole-family copy.jpg");
  privacypagestest::buildChromeProfile(walk.home());
  fs::copy(fs::path(SWEEPORA_SOURCE_DIR) / "tests/fixtures/host/laptop", walk.root(),
           fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing);

  walk.useFakeDialogs();  // an unexpected alert is recorded, not waited on
  walk.launch();
  ASSERT_EQ(walk.window()->size(), QSize(1040, 720));
  w.scan(mi::kLargeAndOldFile, "LargeAndOld File");
  w.scan(mi::kDuplicate, "Duplicate");
  w.scan(mi::kPrivacy, "Privacy");

  // The popover as the status item opens it, beside the window.
  shell::Popover popover;
  popover.setContentViewController(pages::productPages().statusPage());
  const pagetest::LanguageTables tables(platform::Bundle::main().resourcePath());
  std::string former = "en";
  for (const std::string code : kLanguages) {
    SCOPED_TRACE(code);
    // The choice made with the Shredder and the popover on screen.
    walk.clickSidebarRow(static_cast<int>(mi::kShredder));
    ASSERT_TRUE(w.shows("Shredder Overview"));
    popover.showRelativeTo(QRect(walk.window()->geometry().right() - 40, walk.window()->geometry().top(), 20, 20));
    walk.pump(std::chrono::milliseconds(300));
    const std::set<QString> popoverBefore = pagetest::shownTexts(popover);
    const std::set<QString> windowBefore = pagetest::shownTexts(*walk.window());
    w.switchTo(code);
    walk.pump(std::chrono::milliseconds(300));
    walk.shot("popover_" + code, &popover);
    for (const std::string& cut : pagetest::cutTexts(popover)) ADD_FAILURE() << "popover_" << code << ": " << cut;
    for (const QString& left : tables.leftInFormer(popoverBefore, pagetest::shownTexts(popover), former, code))
      ADD_FAILURE() << "popover_" << code << " left in " << former << ": " << left.toStdString();
    popover.performClose(nullptr);
    walk.clickSidebarRow(static_cast<int>(mi::kShredder));
    ASSERT_TRUE(w.shows("Shredder Overview"));
    walk.pump(std::chrono::milliseconds(300));
    walk.shot("shredder_" + code);
    // The button the switch retitles, whole in every language.
    for (const std::string& cut : pagetest::cutTexts(*w.page(1, "Shredder Overview")))
      ADD_FAILURE() << "shredder_" << code << ": " << cut;
    for (const QString& left : tables.leftInFormer(windowBefore, pagetest::shownTexts(*walk.window()), former, code))
      ADD_FAILURE() << "shredder_" << code << " left in " << former << ": " << left.toStdString();
    former = code;

    walk.clickSidebarRow(static_cast<int>(mi::kSystemStatus));
    ASSERT_TRUE(w.shows("System Status Overview"));
    walk.pump(std::chrono::milliseconds(1500));  // the charts' build-up
    w.look("status", code);

    // LargeAndOld File: the big files, their long paths, the scroll bar.
    walk.clickSidebarRow(static_cast<int>(mi::kLargeAndOldFile));
    ASSERT_TRUE(w.shows("LargeAndOld File Detail"));
    auto* detail = dynamic_cast<pages::DetailTopPage*>(w.page(0, "LargeAndOld File Detail"));
    ASSERT_NE(detail, nullptr);
    pages::CategoryDD* categories = detail->categoryDD();
    for (int row = 0; row < categories->rowCount(); ++row)
      if (categories->rowAt(row)->title == "Over 100 MB") walk.clickItem(detail->categoryTableView(), categories->index(row));
    ASSERT_EQ(detail->detailDD()->rowCount(), static_cast<int>(big.size()));
    expectScrollBarFollows(detail->detailOutlineView(), walk, "detail_" + code);
    w.look("detail", code);

    // Duplicate: the copies of the picture.
    walk.clickSidebarRow(static_cast<int>(mi::kDuplicate));
    ASSERT_TRUE(w.shows("Duplicate Detail"));
    auto* duplicate = qobject_cast<pages::DuplicateTopDetailController*>(w.page(0, "Duplicate Detail"));
    ASSERT_NE(duplicate, nullptr);
    walk.click(duplicate->kindButton(3));
    ASSERT_TRUE(walk.waitFor([&] {
      return duplicate->kindPage()->isVisible() && !duplicate->childSwitchController()->isAnimating();
    }));
    ASSERT_EQ(duplicate->kindPage()->detailDD()->rowCount(), 2);
    w.look("duplicate", code);

    // Privacy: Chrome's visits opened.
    walk.clickSidebarRow(static_cast<int>(mi::kPrivacy));
    ASSERT_TRUE(w.shows("Privacy Detail"));
    auto* privacy = dynamic_cast<pages::PrivacyTopDetailController*>(w.page(0, "Privacy Detail"));
    ASSERT_NE(privacy, nullptr);
    auto& traces = privacy->detailDD();
    for (int row = 0; row < traces.rowCount(); ++row)
      if (traces.nodeAt(traces.index(row, 0))->name == "Visit History")
        privacy->detailOutlineView()->expand(traces.index(row, 0));
    w.look("privacy", code);

    // The Configure window, as it first opens.
    std::unique_ptr<QDialog> configure(pages::productPages().configureWindow());
    configure->show();
    walk.pump(std::chrono::milliseconds(200));
    walk.shot("configure_" + code, configure.get());
    for (const std::string& cut : pagetest::cutTexts(*configure)) ADD_FAILURE() << "configure_" << code << ": " << cut;
    configure->close();
  }
}

}  // namespace
