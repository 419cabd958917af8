/*
 * Builds small trees of known byte sizes and checks the nodes, total and progress shares made from
 * a list of locations, then the asynchronous size of one folder. What the callbacks deliver is
 * looked at only after the main queue has run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "model/folder_info_removal.h"
#include "platform/core/dispatch.h"
#include "support/temp_dir.h"

namespace {

namespace dispatch = platform::dispatch;
using model::FolderInfoRemoval;
using model::FolderUrl;

std::string url(const std::filesystem::path& path) {
  return platform::Url::fileURLWithPath(path.string()).absoluteString();
}

TEST(FolderInfoList, BuildsNodesByLocationType) {
  dispatch::drainMain();
  testsupport::TempDir tmp;
  tmp.writeFile("folder/a", "12");
  tmp.writeFile("kids/x", "1");
  tmp.writeFile("kids/y", "123");
  tmp.writeFile("file", "1234");
  const std::vector<FolderUrl> locations{
      {url(tmp.path() / "folder"), "Folder", 1},
      {url(tmp.path() / "folder"), "FolderWithChildren", 0},
      {url(tmp.path() / "kids"), "Children", 0},
      {url(tmp.path() / "file"), "File", 1},
      {url(tmp.path() / "missing"), "Folder", 0},
      {url(tmp.path() / "file"), "folder", 0},  // types compare exactly
  };
  std::vector<float> shares;
  auto [nodes, total] = FolderInfoRemoval::folderInfoList(locations, {}, [&](float f) { shares.push_back(f); });
  ASSERT_EQ(nodes.size(), 4u);
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->findex, static_cast<int64_t>(i));
  EXPECT_EQ(nodes[0]->checked, 1);
  EXPECT_EQ(nodes[3]->name, "file");
  // folder gives 2 bytes, kids 1 + 3 and file 4; folder is listed twice but its bytes count once.
  EXPECT_EQ(total, 2 + 4 + 4);
  dispatch::drainMain();
  // Each of the six locations reports one sixth, also those that yield no node.
  EXPECT_EQ(shares, std::vector<float>(6, 1.0f / 6.0f));

  auto empty = FolderInfoRemoval::folderInfoList({}, {}, [&](float) { ADD_FAILURE(); });
  EXPECT_TRUE(empty.first.empty());
  EXPECT_EQ(empty.second, 0);
}

TEST(FolderInfoList, FolderSizeArrivesOnTheMainQueue) {
  dispatch::drainMain();
  testsupport::TempDir tmp;
  tmp.writeFile("d/a", "12345");
  // Empty until the callback runs, which tells a size not yet delivered from a size of 0.
  std::optional<int64_t> size;
  bool onMain = false;
  FolderInfoRemoval::asyncGetFolderSize(platform::Url::fileURLWithPath((tmp.path() / "d").string()), [&](int64_t s) {
    onMain = dispatch::isMainThread();
    size = s;
  });
  ASSERT_TRUE(dispatch::runMainUntil([&] { return size.has_value(); }, std::chrono::seconds(10)));
  EXPECT_EQ(*size, 5);
  EXPECT_TRUE(onMain);
}

}  // namespace
