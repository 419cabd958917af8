/*
 * Builds a scanners::ExtensionsFolderInfo through make, holds it as a model::FolderInfoPtr and
 * reads its fields back through that base pointer. It then compares a default-constructed one with
 * the defaults of a plain FolderInfo.
 */
#include "scanners/extensions_folder_info.h"

#include <gtest/gtest.h>

namespace {

TEST(ExtensionsFolderInfo, KeepsEveryFieldAsGivenAndIsANode) {
  auto child = model::FolderInfo::make({.name = "child"});
  model::FolderInfoPtr node = scanners::ExtensionsFolderInfo::make({
      .findex = 3,
      .name = "Add-on",
      .size = 42,
      .isFolder = true,
      .url = platform::Url::fileURLWithPath("/tmp/add-on", true),
      .children = {child},
      .checked = model::kChecked,
      .dbNumber = "7",
  });
  EXPECT_EQ(node->findex, 3);
  EXPECT_EQ(node->name, "Add-on");
  EXPECT_EQ(node->size, 42);
  EXPECT_TRUE(node->isFolder);
  EXPECT_EQ(node->url, platform::Url::fileURLWithPath("/tmp/add-on", true));
  ASSERT_EQ(node->children.size(), 1u);
  // Pointer equality: the node holds the very child it was given, not a copy with the same
  // contents.
  EXPECT_EQ(node->children[0], child);
  EXPECT_EQ(node->checked, model::kChecked);
  EXPECT_EQ(node->dbNumber, "7");

  // The defaults are FolderInfo's.
  const scanners::ExtensionsFolderInfo plain;
  EXPECT_EQ(plain.name, "None");
  EXPECT_EQ(plain.url, model::FolderInfo().url);
  EXPECT_EQ(plain.checked, model::kUnchecked);
}

}  // namespace
