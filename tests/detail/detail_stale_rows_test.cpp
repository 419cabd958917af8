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
      EXPECT_EQ(top->detailDD()->files()[0], unseen);

      pages::DetailBottomPage* bottom = bottomDetail(module);
      bottom->CleanClick();
      ASSERT_TRUE(waitFor([&] { return bottom->cleanBtn()->isEnabled(); }));
      settle();
      EXPECT_TRUE(fs::exists(disk / "First/seen.log"));
      EXPECT_TRUE(fs::exists(disk / "First/never-shown.db")) << "removed a file the page never showed";
    }
  }
}

}  // namespace
