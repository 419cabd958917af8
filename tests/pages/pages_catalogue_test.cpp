// What the check boxes and clean ends do to the catalogue: addressing, the
// same file in other categories, Select All in one step, pruning.
#include <gtest/gtest.h>

#include "model/app_module_service.h"
#include "pages/framework/catalogue_edits.h"
#include "platform/core/dispatch.h"
#include "support/temp_dir.h"

namespace {

using model::FolderInfoPtr;
using pages::CheckAddress;

FolderInfoPtr file(const std::string& url, int64_t checked = 0, std::vector<FolderInfoPtr> children = {}) {
  auto n = model::FolderInfo::make({.name = url, .url = platform::Url(url)});
  n->checked = checked;
  n->children = std::move(children);
  for (size_t i = 0; i < n->children.size(); ++i) n->children[i]->findex = static_cast<int64_t>(i);
  return n;
}

model::Category cat(std::vector<FolderInfoPtr> files, int64_t state = 0) {
  model::Category c;
  for (size_t i = 0; i < files.size(); ++i) files[i]->findex = static_cast<int64_t>(i);
  c.files = std::move(files);
  c.state = state;
  return c;
}

class PagesCatalogue : public ::testing::Test {
 protected:
  PagesCatalogue() {
    platform::dispatch::drainMain();
    std::vector<model::Module> modules(3);
    model::AppModuleService::setAppModulesForTesting(std::move(modules));
  }
  ~PagesCatalogue() override { model::AppModuleService::resetForTesting(); }
  static std::vector<model::Category>& cats() {
    auto& m = model::AppModuleService::appModules()[2];
    if (!m.categories) m.categories.emplace();
    return *m.categories;
  }
};

TEST(PagesCheckAddress, OneAddressPerKindOfRow) {
  EXPECT_EQ(pages::categoryBoxAddress(3), (CheckAddress{3, -1, -1}));
  EXPECT_EQ(pages::outlineBoxAddress(0, true, 5, -1, 2), (CheckAddress{2, 5, -1}));
  EXPECT_EQ(pages::outlineBoxAddress(0, false, 5, -1, 2), (CheckAddress{2, 5, std::nullopt}));
  EXPECT_EQ(pages::outlineBoxAddress(1, false, 4, 5, 2), (CheckAddress{2, 5, 4}));
  // A grandchild's findex counts within its own parent only: no address.
  EXPECT_EQ(pages::outlineBoxAddress(2, false, 0, 4, 2), std::nullopt);
  EXPECT_EQ(pages::stateAfterClick(-1), 1);
  EXPECT_EQ(pages::stateAfterClick(0), 0);
}

TEST_F(PagesCatalogue, PruningKeepsCategoriesAboveTheBound) {
  auto make = [] {
    std::vector<model::Category> c;
    for (int n : {3, 1, 0, 2}) {
      std::vector<FolderInfoPtr> files;
      for (int i = 0; i < n; ++i) files.push_back(file("file:///f" + std::to_string(i), 1));
      c.push_back(cat(files, 1));
      c.back().size = n * 100;
    }
    return c;
  };
  auto sizesOf = [](const std::vector<model::Category>& c) {
    std::vector<int64_t> sizes;
    for (const auto& x : c) sizes.push_back(x.size);
    return sizes;
  };
  auto c = make();
  pages::pruneCategories(c, 1);
  EXPECT_EQ(sizesOf(c), (std::vector<int64_t>{300, 200}));
  EXPECT_EQ(c[0].finder, 0);
  EXPECT_EQ(c[1].finder, 1);
  EXPECT_EQ(c[1].state, 1);
  c = make();
  pages::pruneCategories(c, 0);
  EXPECT_EQ(sizesOf(c), (std::vector<int64_t>{300, 100, 200}));
  c = make();
  pages::pruneCategories(c, -1);
  EXPECT_EQ(sizesOf(c), (std::vector<int64_t>{300, 100, 0, 200}));
  // On the catalogue: a module without a list is left alone.
  cats() = make();
  pages::updateDeleteAfterCategory(2, 1);
  EXPECT_EQ(sizesOf(cats()), (std::vector<int64_t>{300, 200}));
  pages::updateDeleteAfterCategory(1, 1);
  EXPECT_FALSE(model::AppModuleService::appModules()[1].categories.has_value());
}

TEST_F(PagesCatalogue, AfterACleanCategoriesShowWhatIsLeft) {
  cats() = {cat({file("file:///left", 0)}, -1), cat({}, 1), cat({file("file:///kept", 1)}, -1),
            cat({file("file:///off", 1)}, 0)};
  pages::recomputeCategoryStates(2);
  EXPECT_EQ(cats()[0].state, 0) << "its checked files went";
  EXPECT_EQ(cats()[1].state, 0) << "emptied";
  EXPECT_EQ(cats()[2].state, 1) << "what failed stays checked";
  EXPECT_EQ(cats()[3].state, 0) << "an off category is never turned on";
}

TEST_F(PagesCatalogue, SameFileTakesTheStateInTheOtherCategoriesOnly) {
  auto shared = file("file:///shared");
  auto folderElsewhere = file("file:///shared2", 0, {file("file:///shared2/x")});
  cats() = {cat({file("file:///a"), file("file:///shared")}), cat({file("file:///b"), shared}),
            cat({file("file:///shared2"), file("file:///c")}), cat({folderElsewhere})};
  pages::applyStateToSameFiles(2, 0, {"file:///shared", "file:///shared2"}, 1);
  EXPECT_EQ(cats()[0].files[1]->checked, 0) << "the clicked category is the caller's";
  EXPECT_EQ(shared->checked, 1);
  EXPECT_EQ(cats()[1].state, -1);
  EXPECT_EQ(cats()[2].files[0]->checked, 1);
  EXPECT_EQ(cats()[2].state, -1);
  EXPECT_EQ(folderElsewhere->checked, 1);
  EXPECT_EQ(folderElsewhere->children[0]->checked, 0) << "a file found elsewhere changes alone";
  EXPECT_EQ(cats()[3].state, 1);
}

TEST_F(PagesCatalogue, BulkStateChangesListedFilesAndRecomputesOnce) {
  auto folder = file("file:///folder", 0, {file("file:///folder/a"), file("file:///folder/b")});
  cats() = {cat({file("file:///x"), folder, file("file:///y")})};
  model::AppModuleService::updateStates(1, 2, 0, {0, 1, 99, -1}, true);
  EXPECT_EQ(cats()[0].files[0]->checked, 1);
  EXPECT_EQ(folder->checked, 1);
  EXPECT_EQ(folder->children[1]->checked, 1);
  EXPECT_EQ(cats()[0].files[2]->checked, 0);
  EXPECT_EQ(cats()[0].state, -1);
  model::AppModuleService::updateStates(1, 2, 0, {2}, true);
  EXPECT_EQ(cats()[0].state, 1);
  // Out-of-range category or module: nothing happens.
  model::AppModuleService::updateStates(0, 2, 7, {0}, true);
  model::AppModuleService::updateStates(0, 9, 0, {0}, true);
  EXPECT_EQ(cats()[0].state, 1);
}

}  // namespace
