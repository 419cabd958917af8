#include <gtest/gtest.h>

#include "duplicates/duplicate_service.h"
#include "duplicates/group_nodes.h"
#include "duplicates/similar_service.h"

namespace {

using duplicates::DuplicateFolderInfo;
using duplicates::SimilarFolderInfo;

TEST(Placeholder, TextsAreFixedAndTheEntryNamesNoFile) {
  const struct {
    const char* name;
    model::Category category;
    const char* description;
  } cases[] = {
      {"duplicate", DuplicateFolderInfo::emptyCategory(), "There are no files available for duplication"},
      {"similar", SimilarFolderInfo::emptyCategory(), "There are no files available for deduplication"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.category.title, "No File");
    EXPECT_EQ(c.category.description, c.description);
    EXPECT_EQ(c.category.image, "App_Cache");
    EXPECT_EQ(c.category.type, "");
    EXPECT_EQ(c.category.size, 0);
    EXPECT_EQ(c.category.state, 0);
    EXPECT_EQ(c.category.finder, 0);
    ASSERT_EQ(c.category.files.size(), 1u);
    const auto& entry = *c.category.files[0];
    EXPECT_EQ(entry.name, "Not the same file");
    EXPECT_EQ(entry.size, 0);
    EXPECT_EQ(entry.checked, 0);
    EXPECT_TRUE(entry.icon.filePath.ends_with("/images/App_Cache.svg")) << entry.icon.filePath;
    // Removal must find nothing to remove: no path at all, not the current folder.
    EXPECT_EQ(entry.url.path(), "");
    EXPECT_TRUE(duplicates::namesNoFile(entry));
  }
}

TEST(Placeholder, EveryCallBuildsAnIndependentGroup) {
  auto first = DuplicateFolderInfo::emptyCategory();
  auto second = DuplicateFolderInfo::emptyCategory();
  first.files[0]->checked = 1;
  EXPECT_EQ(second.files[0]->checked, 0);
}

}  // namespace
