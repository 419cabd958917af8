// A list's rows across a real module clean: the clean takes a removed child
// out of its parent and lets it go, while a page still lists it until its
// reload. The rows must stay readable (the sanitizer build reads them) and
// no longer address the catalogue; then new results make every old row
// stale.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "cleaning/module_clean_service.h"
#include "cleaning_support.h"
#include "model/app_module_service.h"
#include "model/outline_rows.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using model::FolderInfo;
using model::FolderInfoPtr;

constexpr int64_t kModule = 2;

FolderInfoPtr entry(const fs::path& path, int64_t findex, int64_t checked, std::vector<FolderInfoPtr> children = {}) {
  return FolderInfo::make({.findex = findex,
                           .name = path.filename().string(),
                           .size = 4,
                           .isFolder = !children.empty(),
                           .url = platform::Url::fileURLWithPath(path.string(), !children.empty()),
                           .children = std::move(children),
                           .checked = checked});
}

std::vector<model::Category>& categories() { return *model::AppModuleService::categories(kModule); }

TEST(OutlineRowsAcrossAClean, RowsOfRemovedEntriesStayReadableAndAddressNothing) {
  platform::dispatch::drainMain();
  testsupport::TempDir tmp;
  const fs::path app = tmp.makeDir("Editor.app");
  tmp.writeFile("Editor.app/de.lproj", "xxxx");
  tmp.writeFile("Editor.app/fr.lproj", "xxxx");
  {
    model::Category category;
    category.state = model::kPartlyChecked;
    category.files = {entry(app, 0, model::kPartlyChecked,
                            {entry(app / "de.lproj", 0, model::kChecked), entry(app / "fr.lproj", 1, model::kUnchecked)})};
    std::vector<model::Module> modules(3);
    modules[kModule].categories = std::vector{std::move(category)};
    model::AppModuleService::setAppModulesForTesting(std::move(modules));
  }
  model::OutlineRows rows;  // what the page lists
  rows.reset(categories()[0].files);
  const size_t de = rows.childOf(0, 0);
  const size_t fr = rows.childOf(0, 1);
  const std::weak_ptr<FolderInfo> deNode = rows.sharedNode(de);

  {
    auto page = std::make_shared<cleaningtest::RecordingPage>();
    cleaning::ModuleCleanService::cleanModule(kModule, page);
    ASSERT_TRUE(page->waitForEnd());
  }
  ASSERT_FALSE(fs::exists(app / "de.lproj"));
  ASSERT_EQ(categories()[0].files[0]->children.size(), 1u) << "the clean took the child out";

  // A repaint before the page reloads: the rows keep their shape and nodes.
  EXPECT_EQ(rows.childCount(0), 2u);
  EXPECT_EQ(rows.node(de).name, "de.lproj");
  EXPECT_EQ(rows.node(de).checked, model::kChecked);
  EXPECT_FALSE(rows.isCatalogued(de, categories(), 0));
  EXPECT_TRUE(rows.isCatalogued(fr, categories(), 0)) << "renumbered in place, still the catalogue's";
  EXPECT_TRUE(rows.isCatalogued(0, categories(), 0));

  // New results: nothing the rows hold addresses them.
  model::Category fresh;
  fresh.files = {entry(app, 0, model::kUnchecked, {entry(app / "fr.lproj", 0, model::kUnchecked)})};
  model::AppModuleService::publish(kModule, std::vector{std::move(fresh)});
  for (size_t r = 0; r < rows.size(); ++r) EXPECT_FALSE(rows.isCatalogued(r, categories(), 0)) << rows.node(r).name;
  EXPECT_EQ(rows.node(fr).name, "fr.lproj");

  // Only the rows kept the removed entry: a list of bare pointers would have
  // read freed memory above.
  rows.reset({});
  EXPECT_TRUE(cleaningtest::waitFor([&] { return deNode.expired(); }));

  model::AppModuleService::resetForTesting();
}

}  // namespace
