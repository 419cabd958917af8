// Results replaced under a shown detail page: a box clicked on a row the
// page showed before marks nothing the page never showed, the page then
// shows the new results, and a Clean removes nothing. One table of boxes
// over the four modules, with files on disk and the module's real clean.
#include <filesystem>
#include <functional>

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "detail_window.h"
#include "model/app_module_service.h"
#include "model/module_index.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages_support/catalogue_builder.h"

namespace {

namespace fs = std::filesystem;
namespace mi = model::module_index;
using pagetest::CatalogueBuilder;

std::vector<model::Category>& cates(int64_t module) { return *model::AppModuleService::categories(module); }

struct Box {
  const char* name;
  std::function<void(pages::DetailTopPage&)> click;
};

const std::vector<Box> kBoxes{
    {"file row", [](pages::DetailTopPage& page) { page.detailUpdateStatus(page.detailDD()->index(0, 0)); }},
    {"category row", [](pages::DetailTopPage& page) { page.categoryUpdateStatus(0); }},
    {"Select All files", [](pages::DetailTopPage& page) { page.selectAllDetailBtn()->click(); }},
    {"Select All categories", [](pages::DetailTopPage& page) { page.selectCategoryBtn()->click(); }},
};

class DetailStaleRows : public detailtest::DetailWindow {};

TEST_F(DetailStaleRows, AClickOnAnOldRowMarksNothingUnseenAndCleanRemovesNothing) {
  for (int64_t module : {mi::kJunkFile, mi::kClutter, mi::kLargeAndOldFile, mi::kUninstall}) {
    for (const Box& box : kBoxes) {
      SCOPED_TRACE(std::to_string(module) + " " + box.name);
      const fs::path disk = dir().path() / ("m" + std::to_string(module)) / box.name;
      CatalogueBuilder().onDisk(disk).module(module).category("First", {{.name = "seen.log", .size = 5000}}).install();
      openDetail(module);
      pages::DetailTopPage* top = topDetail(module);
      ASSERT_EQ(top->detailDD()->rowCount(), 1);
      ASSERT_EQ(top->detailDD()->nodeAt(top->detailDD()->index(0, 0))->name, "seen.log");

      // New results are published; the page has not reloaded yet.
      auto fresh = CatalogueBuilder()
                       .onDisk(disk)
                       .module(module)
                       .category("First", {{.name = "never-shown.db", .size = 5000}})
                       .build();
      model::AppModuleService::publish(module, std::move(fresh[static_cast<size_t>(module)].categories));
      const model::FolderInfoPtr unseen = cates(module)[0].files[0];

      box.click(*top);
      EXPECT_EQ(unseen->checked, model::kUnchecked);
      EXPECT_EQ(cates(module)[0].state, model::kUnchecked);
      ASSERT_EQ(top->detailDD()->rowCount(), 1) << "the page shows the new results";
      EXPECT_EQ(top->detailDD()->files()[0].get(), unseen.get());

      pages::DetailBottomPage* bottom = bottomDetail(module);
      bottom->CleanClick();
      ASSERT_TRUE(waitFor([&] { return bottom->cleanBtn()->isEnabled(); }));
      settle();
      EXPECT_TRUE(fs::exists(disk / "First/seen.log"));
      EXPECT_TRUE(fs::exists(disk / "First/never-shown.db")) << "removed a file the page never showed";
    }
  }
}

// Clutter ends an install failure one main-queue step after the clean took
// the removed entries out of the catalogue. In that gap the outline keeps
// the rows it listed (a repaint reads them), and a box on a removed row
// marks nothing; then the page shows what is left. Both languages were
// checked: "de" went in-process, "fr" was bound for the helper and stays
// with its check mark, now at the position "de" had, where a click on the
// old row would land if nothing held it back.
TEST_F(DetailStaleRows, BeforeAnInstallFailureEndsTheOutlineKeepsItsRowsAndMarksNothingGone) {
  CatalogueBuilder()
      .module(mi::kClutter)
      .category("Localization", {{.name = "Editor",
                                  .checked = 1,
                                  .children = {{.name = "de", .size = 10, .checked = 1},
                                               {.name = "fr", .size = 20, .checked = 1}}}})
      .install();
  openDetail(mi::kClutter);
  pages::DetailTopPage* top = topDetail(mi::kClutter);
  pages::DetailDD* dd = top->detailDD();
  top->detailOutlineView()->expand(dd->index(0, 0));
  detailtest::FakeClean clean;
  clean.attach(bottomDetail(mi::kClutter));
  bottomDetail(mi::kClutter)->CleanClick();
  ASSERT_EQ(clean.starts, 1);

  // What the clean's last step does: "de" leaves its parent, "fr" is renumbered.
  model::FolderInfo& editor = *cates(mi::kClutter)[0].files[0];
  editor.children.erase(editor.children.begin());
  editor.children[0]->findex = 0;
  editor.size = 20;
  clean.receiver->installErrorAndDeleteFile("install failed", 1, 10);

  const QModelIndex app = dd->index(0, 0);
  ASSERT_EQ(dd->rowCount(app), 2);
  top->detailOutlineView()->grab();
  top->detailUpdateStatus(dd->index(0, 0, app));  // the row of "de"
  EXPECT_EQ(editor.children[0]->checked, model::kChecked) << "fr was never clicked";
  EXPECT_EQ(editor.checked, model::kChecked);
  settle();
  EXPECT_EQ(dd->rowCount(dd->index(0, 0)), 1);
  EXPECT_EQ(dd->nodeAt(dd->index(0, 0, dd->index(0, 0)))->name, "fr");
}

}  // namespace
