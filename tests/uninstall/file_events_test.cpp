// The file-event stream: what a batch names, when it comes, and that nothing
// comes outside start() and stop().
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/core/dispatch.h"
#include "platform/fs/file_events.h"
#include "support/temp_dir.h"

namespace {

using Batches = std::vector<std::vector<std::string>>;
namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kLatency = 300ms;

class FileEvents : public ::testing::Test {
 protected:
  void SetUp() override { platform::dispatch::drainMain(); }
  void TearDown() override { platform::dispatch::drainMain(); }

  std::unique_ptr<platform::FileEventStream> makeStream(const std::string& folder) {
    return std::make_unique<platform::FileEventStream>(
        std::vector<std::string>{folder}, kLatency,
        [batches = batches](const std::vector<std::string>& paths) { batches->push_back(paths); });
  }
  // Runs the main queue until `count` batches have come.
  bool waitForBatches(size_t count) {
    return platform::dispatch::runMainUntil([&] { return batches->size() >= count; }, 20s);
  }
  // Runs the main queue for long enough that a batch would have come.
  void settle() {
    platform::dispatch::runMainUntil([] { return false; }, 2 * kLatency);
  }
  void touch(const stdfs::path& file) { std::ofstream(file) << "x"; }

  testsupport::TempDir dir;
  std::string root = dir.makeDir("watched").string();
  std::shared_ptr<Batches> batches = std::make_shared<Batches>();
};

TEST_F(FileEvents, ABurstOfChangesIsOneBatchNamingTheirFolders) {
  dir.makeDir("watched/sub/deeper");
  auto stream = makeStream(root);
  ASSERT_TRUE(stream->start());
  touch(root + "/sub/deeper/a");
  touch(root + "/b");
  touch(root + "/sub/deeper/c");
  ASSERT_TRUE(waitForBatches(1));
  settle();
  ASSERT_EQ(batches->size(), 1u);
  EXPECT_EQ(batches->front(), (std::vector<std::string>{root + "/sub/deeper", root}));
}

TEST_F(FileEvents, FoldersThatAppearOrMoveAreWatchedWhereTheyAre) {
  auto stream = makeStream(root);
  ASSERT_TRUE(stream->start());
  // Made outside and moved in, so the whole tree arrives as one change.
  stdfs::create_directories(dir.str() + "/staging/inner");
  stdfs::rename(dir.str() + "/staging", root + "/new");
  ASSERT_TRUE(waitForBatches(1));
  EXPECT_EQ(batches->back(), std::vector<std::string>{root});

  touch(root + "/new/inner/file");
  ASSERT_TRUE(waitForBatches(2));
  EXPECT_EQ(batches->back(), std::vector<std::string>{root + "/new/inner"});

  stdfs::rename(root + "/new", root + "/moved");
  ASSERT_TRUE(waitForBatches(3));
  touch(root + "/moved/inner/other");
  ASSERT_TRUE(waitForBatches(4));
  EXPECT_EQ(batches->back(), std::vector<std::string>{root + "/moved/inner"});

  // Moved out of the tree: no longer watched.
  stdfs::rename(root + "/moved", dir.str() + "/outside");
  ASSERT_TRUE(waitForBatches(5));
  touch(dir.str() + "/outside/inner/late");
  settle();
  EXPECT_EQ(batches->size(), 5u);
}

TEST_F(FileEvents, NothingArrivesWhileStoppedOrAfterDestruction) {
  auto stream = makeStream(root);
  touch(root + "/before-start");
  ASSERT_TRUE(stream->start());
  EXPECT_TRUE(stream->isStarted());
  settle();
  EXPECT_TRUE(batches->empty());

  stream->stop();
  EXPECT_FALSE(stream->isStarted());
  touch(root + "/while-stopped");
  settle();
  EXPECT_TRUE(batches->empty());

  ASSERT_TRUE(stream->start());
  touch(root + "/after-restart");
  ASSERT_TRUE(waitForBatches(1));

  // A batch on its way when the stream goes is dropped.
  touch(root + "/pending");
  stream.reset();
  settle();
  EXPECT_EQ(batches->size(), 1u);
}

TEST_F(FileEvents, StartFailsForWhatIsNoFolder) {
  touch(root + "/file");
  for (const std::string& path : {root + "/missing", root + "/file"}) {
    auto stream = makeStream(path);
    EXPECT_FALSE(stream->start()) << path;
    EXPECT_FALSE(stream->isStarted());
  }
}

}  // namespace
