/*
 * Drives ExtensionService's scan and removal against real files below a temporary home. Scans go
 * through the harness and come back as records, while removals travel through XPCUtil to a
 * connector that the test installs, so a helper inside the process does the moving. The helper
 * answers on its own serial queue, and the page object gathers those answers under a mutex until
 * the test thread has seen the end. The connector has to be set before a removal and is cleared
 * again in TearDown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "cleaning/xpc_util.h"
#include "platform/core/dispatch.h"
#include "platform/fs/url.h"
#include "scanner_harness.h"
#include "scanners/extension_service.h"

namespace {

using scanners::ExtensionService;
using scannertest::location;
using scannertest::makeFile;
using scannertest::names;
using Strings = std::vector<std::string>;
namespace dispatch = platform::dispatch;

// A category names its place either by the single url or by the urls list; passing {} for the url
// leaves only the list.
model::Category withLocations(model::FolderUrl url, std::vector<model::FolderUrl> urls = {}) {
  model::Category category;
  category.url = std::move(url);
  category.urls = std::move(urls);
  return category;
}

// A helper tool in the test process that does what the real one does with a
// move request: each item goes into "<its folder> Display", or back out of it.
class MovingHelper final : public cleaning::XPCServiceChannel, public std::enable_shared_from_this<MovingHelper> {
 public:
  struct Request {
    std::vector<std::string> urls;
    int64_t kind = 0;
  };

  cleaning::XPCServiceConnector connector() {
    // The lambda holds a shared_ptr to the helper, so the helper must already be owned by one
    // (make_shared) when connector() is called. On connecting, it stores the events sink for later
    // replies and hands out the helper itself as the channel.
    return [self = shared_from_this()](const std::string&, std::shared_ptr<Events> events) {
      std::lock_guard lock(self->mutex_);
      self->events_ = std::move(events);
      return self;
    };
  }

  bool operationFiles(uint64_t id, const std::vector<std::string>& urls, int64_t kind) override {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back({urls, kind});
    }
    // The move runs later on the serial queue, so the caller gets its true before anything has
    // happened on disk. The lambda copies urls, because the parameter is a reference that may be
    // gone by then, and keeps the helper alive through self.
    queue_->async([self = shared_from_this(), id, urls] {
      std::vector<std::string> results;
      bool ok = true;
      // Fetched once through the locking accessor, so that no lock is held while the page's
      // callbacks run.
      auto events = self->events();
      for (const std::string& url : urls) {
        const std::filesystem::path item = platform::Url(url).path();
        const std::string folder = item.parent_path().string();
        const std::string suffix = " Display";
        // The folder's ending decides the direction: "/h/autostart" becomes "/h/autostart
        // Display", and "/h/autostart Display" loses its last 8 characters and is "/h/autostart"
        // again.
        const bool aside = folder.size() > suffix.size() && folder.ends_with(suffix);
        const std::filesystem::path target =
            std::filesystem::path(aside ? folder.substr(0, folder.size() - suffix.size()) : folder + suffix) /
            item.filename();
        std::error_code ec;
        // The rename needs an existing target folder, and on the first move aside there is none.
        // An error here is overwritten by the rename's own code, which is the one that counts.
        std::filesystem::create_directories(target.parent_path(), ec);
        std::filesystem::rename(item, target, ec);
        if (ec) {
          ok = false;
          // A failed item is reported under its original URL, gets no processed call and turns the
          // whole result to false, but the remaining items are still tried. A moved item is
          // reported by its new plain path instead.
          results.push_back(url);
          continue;
        }
        events->processed(id, url, 0);
        results.push_back(target.string());
      }
      events->finished(id, ok, results);
    });
    return true;
  }
  void installHelperTool(std::function<void(std::optional<std::string>)> reply) override { reply(std::nullopt); }
  void disconnect() override {}

  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  std::shared_ptr<Events> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  // Guards events_ and requests_, which the calling thread, the helper's queue and the test thread
  // all reach.
  mutable std::mutex mutex_;
  std::shared_ptr<Events> events_;
  std::vector<Request> requests_;
  dispatch::QueuePtr queue_ = dispatch::makeSerialQueue("moving-helper");
};

// The Extensions result page's side of a removal.
class RemovalPage final : public cleaning::DeleteFilesProgressProtocol {
 public:
  void installFail(const std::string&) override {}
  void processed(const std::string& url, int64_t) override {
    std::lock_guard lock(mutex);
    processedUrls.push_back(url);
  }
  void finished(bool ok, const std::vector<std::string>& files) override {
    std::lock_guard lock(mutex);
    result = ok;
    resultFiles = files;
    ended = true;
  }
  // The end comes on the connection's queue, not the main one: poll.
  bool waitForEnd() {
    // The steady clock keeps the ten-second limit independent of changes to the system time. The
    // lock is let go before each sleep, so finished can get in and set ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(mutex);
        if (ended) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Guards the fields below while callbacks may still arrive. The test reads them without the
  // lock, but only after waitForEnd has returned true, and the helper sends nothing after
  // finished.
  std::mutex mutex;
  bool ended = false;
  bool result = false;
  Strings processedUrls;
  Strings resultFiles;
};

class ExtensionsScan : public scannertest::ScannerTest {
 protected:
  void TearDown() override {
    // XPCUtil::main() outlives the single test, so a connector left in place would keep this
    // helper alive and serve it to the next test.
    cleaning::XPCUtil::main().setConnectorForTesting({});
    ScannerTest::TearDown();
  }
  scannertest::ScanRecord scan(std::optional<std::vector<model::Category>> categories) {
    auto record = scanModule(ExtensionService::scan, ExtensionService::moduleIndex, std::move(categories));
    return record;
  }
};

TEST_F(ExtensionsScan, OneShareForEveryFinishedCategory) {
  makeFile(home("ext/a/1"), 1);
  makeFile(home("ext/b/1"), 1);
  makeFile(home("ext/c/1"), 1);
  // Three categories give three shares of 1/3. Neither the three locations of the second nor the
  // missing folder of the third changes the weight of its category.
  auto record = scan(std::vector{
      withLocations(location("file://~/ext/a/")),
      withLocations({}, {location("file://~/ext/a/"), location("file://~/ext/b/"), location("file://~/ext/c/")}),
      withLocations(location("file://~/ext/missing/"))});
  ASSERT_EQ(record.percents.size(), 3u);
  for (float share : record.percents) EXPECT_FLOAT_EQ(share, 1.0f / 3.0f);
  EXPECT_EQ(names(record.categories->at(1).files), (Strings{"1", "1", "1"}));

  // Without a category list the scan still reports one full share, so progress reaches its end,
  // and the list stays absent instead of turning into an empty one.
  record = scan(std::nullopt);
  EXPECT_EQ(record.percents, std::vector<float>{1.0f});
  EXPECT_FALSE(record.categories.has_value());
}

TEST_F(ExtensionsScan, RemovalMovesAnItemAsideAndBackThroughTheHelper) {
  makeFile(home(".config/autostart/sync.desktop"), 30);
  makeFile(home(".config/autostart/mail.desktop"), 20);
  auto helper = std::make_shared<MovingHelper>();
  cleaning::XPCUtil::main().setConnectorForTesting(helper->connector());
  const auto autostart = std::vector{withLocations(location("file://~/.config/autostart/"))};

  auto record = scan(autostart);
  model::FolderInfoPtr sync;
  // Looked up by name, since the order in which a folder lists its entries is not fixed.
  for (const auto& file : record.categories->at(0).files)
    if (file->name == "sync.desktop") sync = file;
  ASSERT_TRUE(sync);

  auto aside = std::make_shared<RemovalPage>();
  ExtensionService::remove(sync->url, aside);
  ASSERT_TRUE(aside->waitForEnd());
  ASSERT_EQ(helper->requests().size(), 1u);
  EXPECT_EQ(helper->requests()[0].kind, 4);
  EXPECT_EQ(helper->requests()[0].urls, Strings{sync->url.absoluteString()});
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: the
  // helper gets a file URL, not a bare path.
  EXPECT_EQ(sync->url.absoluteString().rfind("file://", 0), 0u);
  EXPECT_EQ(aside->processedUrls, Strings{sync->url.absoluteString()});
  const std::filesystem::path moved = home(".config/autostart Display/sync.desktop");
  EXPECT_TRUE(aside->result);
  EXPECT_EQ(aside->resultFiles, Strings{moved.string()});
  EXPECT_TRUE(std::filesystem::exists(moved));
  // The moved file now lies in the sibling folder "autostart Display", outside the scanned
  // location, so a new scan finds only the other entry.
  EXPECT_EQ(names(scan(autostart).categories->at(0).files), Strings{"mail.desktop"});

  auto back = std::make_shared<RemovalPage>();
  // The same call undoes the move: given the item's present place, the helper sees the " Display"
  // ending and takes it back.
  ExtensionService::remove(platform::Url::fileURLWithPath(moved.string()), back);
  ASSERT_TRUE(back->waitForEnd());
  EXPECT_TRUE(back->result);
  EXPECT_TRUE(std::filesystem::exists(home(".config/autostart/sync.desktop")));
  EXPECT_EQ(scan(autostart).categories->at(0).files.size(), 2u);
}

}  // namespace
