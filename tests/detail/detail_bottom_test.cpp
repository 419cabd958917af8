// The bottom detail pages in the real window, offscreen, as one table over
// the four modules: a declined confirmation, the look while cleaning, the
// end while shown and while another module is shown, a partial clean and an
// install failure, and Uninstall dropping the applications a clean emptied.
// The clean is a FakeClean that the test ends after taking the removed
// entries out of the catalogue, as the module clean does.
#include <filesystem>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "detail_window.h"
#include "model/app_module_service.h"
#include "model/module_index.h"
#include "model/page_table.h"
#include "pages/framework/byte_count_text.h"
#include "shell/clean_done_hand_over.h"
#include "pages/framework/detail_dd.h"
#include "pages_support/catalogue_builder.h"
#include "pages_support/scripted_scans.h"

namespace {

namespace mi = model::module_index;
using pagetest::CatalogueBuilder;

std::vector<model::Category>& cates(int64_t module) { return *model::AppModuleService::categories(module); }

struct Variant {
  int64_t module;
  // Clean button and total line while cleaning ("" for the total: kept).
  std::string cleaningButton, cleaningTotal;
};

const std::vector<Variant> kVariants{{mi::kJunkFile, "Cleanning", "Cleanning"},
                                     {mi::kClutter, "Cleaning", ""},
                                     {mi::kLargeAndOldFile, "Clean", ""},
                                     {mi::kUninstall, "Clean", ""}};

class DetailBottom : public detailtest::DetailWindow {
 protected:
  // Two categories: "First" with gone (checked) and kept (checked), "Second"
  // with only (checked).
  void install(int64_t module) {
    CatalogueBuilder()
        .module(module)
        .category("First", {{.name = "gone", .size = 100, .checked = 1}, {.name = "kept", .size = 20, .checked = 1}})
        .category("Second", {{.name = "only", .size = 3, .checked = 1}})
        .install();
  }
  // What the module clean does to the catalogue for the removed entries.
  static void remove(int64_t module, const std::vector<std::string>& names) {
    for (auto& category : cates(module)) {
      std::erase_if(category.files, [&](const model::FolderInfoPtr& f) {
        return std::find(names.begin(), names.end(), f->name) != names.end();
      });
      category.size = 0;
      for (size_t i = 0; i < category.files.size(); ++i) {
        category.files[i]->findex = static_cast<int64_t>(i);
        category.size += category.files[i]->size;
      }
    }
  }
  // Clean confirmed; the page is cleaning.
  pages::DetailBottomPage* startClean(const Variant& v, detailtest::FakeClean& clean) {
    install(v.module);
    openDetail(v.module);
    pages::DetailBottomPage* page = bottomDetail(v.module);
    clean.attach(page);
    page->CleanClick();
    return page;
  }
};

TEST_F(DetailBottom, DeclinedConfirmationChangesNothingButReportsOnce) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.module);
    install(v.module);
    openDetail(v.module);
    pages::DetailBottomPage* page = bottomDetail(v.module);
    detailtest::FakeClean clean;
    clean.attach(page);
    const QString total = page->totalSize()->text();
    const size_t before = events("CleanButtonEvent").size();
    dialogs_.answers = {1};
    page->CleanClick();
    EXPECT_EQ(clean.starts, 0);
    EXPECT_TRUE(page->cleanBtn()->isEnabled());
    EXPECT_EQ(page->totalSize()->text(), total);
    EXPECT_EQ(dialogs_.shown.back().text.title, "Confirmation");
    const auto reported = events("CleanButtonEvent", before + 1);
    ASSERT_EQ(reported.size(), before + 1);
    EXPECT_EQ(reported.back().second,
              model::AppModuleService::appModules()[static_cast<size_t>(v.module)].title + " Clean Button");
  }
}

TEST_F(DetailBottom, CleaningLookThenEndWhileShown) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.module);
    detailtest::FakeClean clean;
    pages::DetailBottomPage* page = startClean(v, clean);
    const QString totalBefore = page->totalSize()->text();
    ASSERT_EQ(clean.starts, 1);
    EXPECT_FALSE(page->cleanBtn()->isEnabled());
    EXPECT_FALSE(page->reScanBtn()->isEnabled());
    EXPECT_TRUE(page->backBtn()->isEnabled());
    EXPECT_EQ(page->cleanBtn()->text().toStdString(), v.cleaningButton);
    EXPECT_EQ(page->totalSize()->text(), v.cleaningTotal.empty() ? totalBefore : QString::fromStdString(v.cleaningTotal));

    remove(v.module, {"gone", "kept", "only"});
    clean.receiver->done(true, {}, 3, 123);
    settle();
    EXPECT_TRUE(page->cleanBtn()->isEnabled());
    EXPECT_TRUE(page->reScanBtn()->isEnabled());
    EXPECT_EQ(page->cleanBtn()->text(), "Clean");
    EXPECT_EQ(shownPages(), std::make_pair(std::string("cleanDoneView"), std::string("cleanDoneView")));
    EXPECT_TRUE(dialogs_.titles().empty() || dialogs_.titles().back() == "Confirmation") << "no alert";
    const size_t left = v.module == mi::kUninstall ? 0 : 2;
    EXPECT_EQ(cates(v.module).size(), left) << "Uninstall drops the emptied applications";
    for (const auto& category : cates(v.module)) EXPECT_EQ(category.state, 0);
    EXPECT_EQ(page->selectItemNumberAndSizeLabel()->text().toStdString(), pages::byteCountText(0) + "/0 Item Selected");
    EXPECT_EQ(page->totalSize()->text().toStdString(), pages::byteCountText(0) + " in Total");
    EXPECT_EQ(topDetail(v.module)->selectCategoryBtn()->checkState(), Qt::Unchecked);
  }
}

TEST_F(DetailBottom, EndWhileAnotherModuleIsShownKeepsMarksAndPages) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.module);
    detailtest::FakeClean clean;
    pages::DetailBottomPage* page = startClean(v, clean);
    const int64_t other = v.module == mi::kJunkFile ? mi::kClutter : mi::kJunkFile;
    openOverview(other);
    const auto shown = shownPages();
    remove(v.module, {"gone"});
    cates(v.module)[0].files[0]->checked = 1;
    clean.receiver->done(true, {}, 1, 100);
    settle();
    EXPECT_TRUE(page->cleanBtn()->isEnabled());
    EXPECT_EQ(shownPages(), shown);
    EXPECT_EQ(cates(v.module)[0].files[0]->checked, 1) << "kept stays checked";
    EXPECT_EQ(cates(v.module)[0].state, 1);
    EXPECT_EQ(page->selectItemNumberAndSizeLabel()->text().toStdString(), pages::byteCountText(23) + "/2 Item Selected");
  }
}

// A partial clean: the alert names what stayed, which stays listed and
// checked; the clean-done pages show what went. An install failure that
// removed nothing: the alert only. Clutter ends it one main-queue step later.
TEST_F(DetailBottom, FailuresAreNamedAndWhatStayedKeepsItsMarks) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.module);
    detailtest::FakeClean clean;
    pages::DetailBottomPage* page = startClean(v, clean);
    const std::string keptUrl = cates(v.module)[0].files[1]->url.absoluteString();
    remove(v.module, {"gone", "only"});
    clean.receiver->done(false, {keptUrl}, 2, 103);
    settle();
    ASSERT_FALSE(dialogs_.shown.empty());
    EXPECT_EQ(dialogs_.titles().back(), "Clean Failed");
    EXPECT_NE(dialogs_.shown.back().text.message.toStdString().find("kept"), std::string::npos);
    ASSERT_EQ(cates(v.module).size(), v.module == mi::kUninstall ? 1u : 2u);
    EXPECT_EQ(cates(v.module)[0].files[0]->checked, 1);
    EXPECT_EQ(cates(v.module)[0].state, 1);
    EXPECT_EQ(topDetail(v.module)->detailDD()->rowCount(), 1) << "kept is still listed";
    EXPECT_EQ(shownPages().first, "cleanDoneView");

    openDetail(v.module);
    const size_t alerts = dialogs_.shown.size();
    page->CleanClick();
    clean.receiver->installErrorAndDeleteFile("no helper", 0, 0);
    if (v.module == mi::kClutter) {
      EXPECT_FALSE(page->cleanBtn()->isEnabled()) << "the end comes one main-queue step later";
    }
    settle();
    EXPECT_TRUE(page->cleanBtn()->isEnabled());
    ASSERT_EQ(dialogs_.shown.size(), alerts + 2);  // the confirmation, then the alert
    EXPECT_NE(dialogs_.shown.back().text.message.toStdString().find("no helper"), std::string::npos);
    EXPECT_EQ(cates(v.module)[0].files[0]->checked, 1);
    EXPECT_EQ(shownPages().first, model::PageTable::detailPageName(model::PageTable::viewNumberConvertViewName(v.module)))
        << "nothing went: no clean-done pages";
  }
}

TEST_F(DetailBottom, BackAndReScanReturnToTheOverview) {
  install(mi::kLargeAndOldFile);
  openDetail(mi::kLargeAndOldFile);
  bottomDetail(mi::kLargeAndOldFile)->backClick();
  EXPECT_EQ(shownPages().second, "LargeAndOld File Overview");
  EXPECT_EQ(events("BackButtonEvent", 1).back().second, "LargeAndOld File Back Button");
  openDetail(mi::kLargeAndOldFile);
  pagetest::ScriptedScans scans;
  scans.script(mi::kLargeAndOldFile, pagetest::ScriptedScans::evenSteps(2));
  bottomDetail(mi::kLargeAndOldFile)->reScanAction();
  EXPECT_EQ(shownPages().first, "LargeAndOld File Overview");
  EXPECT_TRUE(waitFor([&] { return scans.starts(mi::kLargeAndOldFile) == 1; })) << "Re-Scan starts the overview's scan";
  scans.finish(mi::kLargeAndOldFile);
  EXPECT_TRUE(waitFor([&] { return shownPages().first == "LargeAndOld File Detail"; })) << "its end opens the results";
  EXPECT_EQ(events("RE-ScanButtonEvent", 1).back().second, "LargeAndOld File Rescan Button");
}

}  // namespace

namespace {

// The real LargeAndOld File clean on files in the fixture home: a file
// checked in its size category only (a category box does not mirror) goes
// once, and its other record leaves the age category with it.
TEST_F(DetailBottom, StaleTwinLeavesWithTheFile) {
  const std::filesystem::path folder = std::filesystem::canonical(home()) / "Movies";
  CatalogueBuilder()
      .onDisk(folder)
      .module(mi::kLargeAndOldFile)
      .category("Over 100 MB", {{.name = "big.iso", .size = 5000}})
      .category("Over a Year Old", {{.name = "old.txt", .size = 7}, {.name = "big.iso", .size = 5000}})
      .install();
  auto& result = cates(mi::kLargeAndOldFile);
  result[1].files[1]->url = result[0].files[0]->url;
  const std::string bigPath = result[0].files[0]->url.path();
  const std::string oldPath = result[1].files[0]->url.path();
  openDetail(mi::kLargeAndOldFile);
  topDetail(mi::kLargeAndOldFile)->categoryUpdateStatus(0);
  EXPECT_EQ(result[1].files[1]->checked, 0);
  bottomDetail(mi::kLargeAndOldFile)->CleanClick();
  ASSERT_TRUE(waitFor([&] { return shownPages().first == "cleanDoneView"; }));
  EXPECT_EQ(shell::CleanDoneHandOver::cleanSize, 5000);
  for (const auto& category : cates(mi::kLargeAndOldFile))
    for (const auto& file : category.files) EXPECT_NE(file->name, "big.iso") << category.title;
  EXPECT_FALSE(std::filesystem::exists(bigPath));
  EXPECT_TRUE(std::filesystem::exists(oldPath));
  EXPECT_EQ(bottomDetail(mi::kLargeAndOldFile)->totalSize()->text().toStdString(), pages::byteCountText(7) + " in Total");
}

}  // namespace
