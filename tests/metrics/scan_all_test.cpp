// The scan states and the scan of all modules, over fake module scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "metrics/system_status_service.h"
#include "platform/core/dispatch.h"

namespace {

using namespace std::chrono_literals;
using metrics::SystemStatusService;
using ModuleScanStart = SystemStatusService::ModuleScanStart;
namespace dispatch = platform::dispatch;

constexpr int64_t kDuplicate = 6;
constexpr int64_t kSimilar = 7;
constexpr int64_t kUninstall = 8;
const std::vector<int64_t> kSidebarOrder{2, 3, 4, 6, 7, 8, 10, 11};

// Stand-ins for the eight module services. Each reports one increment of
// index/100 and the text "module <index>" with index*100 bytes on the main
// queue. Duplicate, Similar and Uninstall return at once and end when the
// test finishes them; the others end inside their call, like the real ones.
class FakeModules : public std::enable_shared_from_this<FakeModules> {
 public:
  SystemStatusService::ModuleScans table() {
    SystemStatusService::ModuleScans scans;
    for (int64_t index : kSidebarOrder) {
      scans[index] = [self = shared_from_this(), index](SystemStatusService::Progress progress,
                                                        SystemStatusService::ModulePercent showPercent,
                                                        SystemStatusService::ModuleDone done) {
        self->run(index, std::move(progress), std::move(showPercent), std::move(done));
      };
    }
    return scans;
  }

  std::vector<int64_t> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  bool anyRunOnMainThread() {
    std::lock_guard lock(mutex_);
    return onMainThread_;
  }
  bool holds(int64_t index) {
    std::lock_guard lock(mutex_);
    return held_.contains(index);
  }

  // Ends a held scan: its done comes in a main-queue step.
  void finish(int64_t index) {
    SystemStatusService::ModuleDone done;
    {
      std::lock_guard lock(mutex_);
      auto it = held_.find(index);
      if (it == held_.end()) return;
      done = std::move(it->second);
      held_.erase(it);
    }
    dispatch::mainQueue()->async(std::move(done));
  }
  void finishAll() {
    for (int64_t index : kSidebarOrder) finish(index);
  }

 private:
  void run(int64_t index, SystemStatusService::Progress progress, SystemStatusService::ModulePercent showPercent,
           SystemStatusService::ModuleDone done) {
    {
      std::lock_guard lock(mutex_);
      started_.push_back(index);
      onMainThread_ = onMainThread_ || dispatch::isMainThread();
    }
    dispatch::mainQueue()->async([=] {
      showPercent(static_cast<float>(index) / 100.0f);
      progress("module " + std::to_string(index), index * 100);
    });
    if (index == kDuplicate || index == kSimilar || index == kUninstall) {
      std::lock_guard lock(mutex_);
      held_[index] = std::move(done);
      return;
    }
    dispatch::mainQueue()->async(std::move(done));
  }

  std::mutex mutex_;
  std::vector<int64_t> started_;
  bool onMainThread_ = false;
  std::map<int64_t, SystemStatusService::ModuleDone> held_;
};

// What the caller of a scan of all modules hears, on the main queue. Its
// handlers keep it alive, so a scan may outlive the test body.
struct Heard : std::enable_shared_from_this<Heard> {
  std::vector<std::pair<float, int64_t>> percents;
  std::vector<std::pair<std::string, int64_t>> progress;
  std::vector<int64_t> dones;

  SystemStatusService::Progress onProgress() {
    return [self = shared_from_this()](const std::string& text, int64_t bytes) {
      self->progress.emplace_back(text, bytes);
    };
  }
  SystemStatusService::ShowPercent onPercent() {
    return [self = shared_from_this()](float x, int64_t index) { self->percents.emplace_back(x, index); };
  }
  SystemStatusService::Done onDone() {
    return [self = shared_from_this()](int64_t index) { self->dones.push_back(index); };
  }
  bool heardDone(int64_t index) const { return std::count(dones.begin(), dones.end(), index) > 0; }
};

// Runs the main queue until pred holds. A scan's background state changes
// wake nothing on the main queue, so it looks again every few milliseconds.
bool eventually(const std::function<bool()>& pred) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline)
    if (dispatch::runMainUntil(pred, 2ms)) return true;
  return false;
}

class ScanAllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatch::drainMain();
    SystemStatusService::resetForTesting();
    SystemStatusService::setModuleScansForTesting(fakes->table());
  }

  void TearDown() override {
    // Lets every scan end before the handlers the tests captured go away.
    EXPECT_TRUE(eventually([&] {
      fakes->finishAll();
      return quiet();
    }));
    dispatch::drainMain();
    SystemStatusService::resetForTesting();
  }

  static bool quiet() {
    if (SystemStatusService::isScanningAll()) return false;
    return std::none_of(kSidebarOrder.begin(), kSidebarOrder.end(),
                        [](int64_t index) { return SystemStatusService::isScanning(index); });
  }

  static bool scanAll(Heard& heard) {
    return SystemStatusService::scan(heard.onProgress(), heard.onPercent(), heard.onDone());
  }

  // Waits until the walk has reached the three modules that end late.
  bool waitForHeldScans() {
    return eventually([&] { return fakes->holds(kDuplicate) && fakes->holds(kSimilar) && fakes->holds(kUninstall); });
  }

  std::shared_ptr<FakeModules> fakes = std::make_shared<FakeModules>();
};

TEST_F(ScanAllTest, StartsWithEightIdleModulesInSidebarOrder) {
  std::vector<std::pair<std::string, int64_t>> entries(SystemStatusService::scanDict().begin(),
                                                       SystemStatusService::scanDict().end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, int64_t>>{{"Junk File", 0},
                                                                   {"Clutter", 0},
                                                                   {"LargeAndOld File", 0},
                                                                   {"Duplicate", 0},
                                                                   {"Similar", 0},
                                                                   {"Uninstall", 0},
                                                                   {"Extensions", 0},
                                                                   {"Privacy", 0}}));
  EXPECT_EQ(SystemStatusService::scanStatus(), 0);
  EXPECT_EQ(SystemStatusService::moduleIndex, 0);
  EXPECT_FALSE(SystemStatusService::isScanningAll());
}

TEST_F(ScanAllTest, ScansEveryModuleOnceInOrderWhateverItsStateAndTagsItsReports) {
  auto& dict = SystemStatusService::scanDict();
  dict["Junk File"] = -1;
  dict["Similar"] = 1;
  SystemStatusService::scanStatus() = 1;
  const SystemStatusService::ScanDict before = dict;

  auto heard = std::make_shared<Heard>();
  ASSERT_TRUE(scanAll(*heard));
  EXPECT_TRUE(SystemStatusService::isScanningAll());
  ASSERT_TRUE(waitForHeldScans());
  // Duplicate, Similar and Uninstall return early: the modules after them
  // run while they are still going, and the scan goes on until they end.
  ASSERT_TRUE(eventually([&] { return heard->dones.size() == 5; }));
  EXPECT_EQ(heard->dones, (std::vector<int64_t>{2, 3, 4, 10, 11}));
  EXPECT_TRUE(SystemStatusService::isScanningAll());

  fakes->finish(kSimilar);
  fakes->finish(kDuplicate);
  fakes->finish(kUninstall);
  ASSERT_TRUE(eventually([&] { return heard->dones.size() == 8; }));
  EXPECT_FALSE(SystemStatusService::isScanningAll());

  EXPECT_EQ(fakes->started(), kSidebarOrder);
  EXPECT_FALSE(fakes->anyRunOnMainThread());
  EXPECT_EQ(heard->dones, (std::vector<int64_t>{2, 3, 4, 10, 11, 7, 6, 8}));
  std::vector<std::pair<float, int64_t>> percents;
  std::vector<std::pair<std::string, int64_t>> progress;
  for (int64_t index : kSidebarOrder) {
    percents.emplace_back(static_cast<float>(index) / 100.0f, index);
    progress.emplace_back("module " + std::to_string(index), index * 100);
  }
  EXPECT_EQ(heard->percents, percents);
  EXPECT_EQ(heard->progress, progress);
  // The pages own the states.
  EXPECT_EQ(SystemStatusService::scanDict(), before);
  EXPECT_EQ(SystemStatusService::scanStatus(), 1);
}

TEST_F(ScanAllTest, WalksTheTableAsItWasWhenStarted) {
  SystemStatusService::scanDict() = {{"Shredder", 0}, {"System Status", 0}, {"Cleaner", 0}, {"Similar", 0}};

  auto heard = std::make_shared<Heard>();
  ASSERT_TRUE(scanAll(*heard));
  SystemStatusService::scanDict()["Junk File"] = 1;  // too late for this scan
  ASSERT_TRUE(eventually([&] { return fakes->holds(kSimilar); }));
  fakes->finish(kSimilar);
  ASSERT_TRUE(eventually([&] { return !SystemStatusService::isScanningAll(); }));
  dispatch::drainMain();

  EXPECT_EQ(fakes->started(), (std::vector<int64_t>{kSimilar}));
  EXPECT_EQ(heard->dones, (std::vector<int64_t>{kSimilar}));
  EXPECT_EQ(heard->percents.size(), 1u);
}

TEST_F(ScanAllTest, TableWithoutScanningModulesRunsNothing) {
  SystemStatusService::scanDict() = {{"Shredder", 1}, {"", 0}};
  auto heard = std::make_shared<Heard>();
  EXPECT_TRUE(scanAll(*heard));
  EXPECT_FALSE(SystemStatusService::isScanningAll());
  dispatch::drainMain();
  EXPECT_TRUE(fakes->started().empty());
  EXPECT_TRUE(heard->dones.empty());
}

TEST_F(ScanAllTest, SecondScanAllIsRefusedUntilEveryModuleIsBack) {
  auto first = std::make_shared<Heard>();
  auto second = std::make_shared<Heard>();
  auto third = std::make_shared<Heard>();
  bool restarted = false;
  // The last module's done may start the next scan at once.
  SystemStatusService::Done done = [&](int64_t index) {
    first->dones.push_back(index);
    if (first->dones.size() == kSidebarOrder.size()) restarted = scanAll(*third);
  };
  ASSERT_TRUE(SystemStatusService::scan(first->onProgress(), first->onPercent(), done));
  ASSERT_TRUE(waitForHeldScans());

  EXPECT_FALSE(scanAll(*second));

  fakes->finishAll();
  ASSERT_TRUE(eventually([&] { return first->dones.size() == kSidebarOrder.size(); }));
  EXPECT_TRUE(restarted);
  // The restarted scan runs every module again.
  EXPECT_TRUE(eventually([&] { return fakes->started().size() == 2 * kSidebarOrder.size(); }));
  EXPECT_TRUE(second->dones.empty());
  EXPECT_TRUE(second->percents.empty());
  EXPECT_TRUE(second->progress.empty());
}

TEST_F(ScanAllTest, ScanAllPassesOnTheEndOfAModuleAlreadyRunning) {
  // The Duplicate overview page's own scan, started from a background queue.
  std::vector<float> pagePercents;
  int pageDones = 0;
  std::atomic<ModuleScanStart> pageStart{ModuleScanStart::none};
  dispatch::globalQueue()->async([&] {
    pageStart = SystemStatusService::scanModule(
        kDuplicate, [](const std::string&, int64_t) {}, [&](float x) { pagePercents.push_back(x); },
        [&] { ++pageDones; });
  });
  ASSERT_TRUE(eventually([&] { return pageStart == ModuleScanStart::started; }));
  EXPECT_TRUE(SystemStatusService::isScanning(kDuplicate));

  auto all = std::make_shared<Heard>();
  ASSERT_TRUE(scanAll(*all));
  ASSERT_TRUE(eventually([&] { return fakes->holds(kSimilar) && fakes->holds(kUninstall) && all->dones.size() == 5; }));
  fakes->finish(kSimilar);
  fakes->finish(kUninstall);
  ASSERT_TRUE(eventually([&] { return all->dones.size() == 7; }));
  // Still waiting for the Duplicate scan it met.
  EXPECT_FALSE(all->heardDone(kDuplicate));
  EXPECT_TRUE(SystemStatusService::isScanningAll());

  fakes->finish(kDuplicate);
  ASSERT_TRUE(eventually([&] { return all->dones.size() == 8 && pageDones == 1; }));
  EXPECT_FALSE(SystemStatusService::isScanningAll());
  EXPECT_FALSE(SystemStatusService::isScanning(kDuplicate));

  const auto started = fakes->started();
  EXPECT_EQ(std::count(started.begin(), started.end(), kDuplicate), 1);
  EXPECT_EQ(started.size(), kSidebarOrder.size());
  // The Duplicate scan's reports stay with the page that started it.
  EXPECT_EQ(pagePercents, (std::vector<float>{kDuplicate / 100.0f}));
  EXPECT_TRUE(
      std::none_of(all->percents.begin(), all->percents.end(), [](const auto& p) { return p.second == kDuplicate; }));
}

TEST_F(ScanAllTest, ModuleEntryStartsOnceJoinsAndThenTellsThePages) {
  std::vector<std::string> heard;
  auto token = SystemStatusService::scanResults().addObserver(
      "Similar", [&](const platform::Notification& n) { heard.push_back("ready: " + n.name); });

  std::atomic<bool> returned{false};
  std::vector<ModuleScanStart> starts;  // written by the task before `returned`
  dispatch::globalQueue()->async([&] {
    auto ignore = [](const std::string&, int64_t) {};
    starts.push_back(SystemStatusService::scanModule(
        kSimilar, ignore, [&](float) { heard.push_back("percent"); }, [&] { heard.push_back("starter done"); }));
    starts.push_back(SystemStatusService::scanModule(
        kSimilar, ignore, [&](float) { heard.push_back("joiner percent"); }, [&] { heard.push_back("joiner done"); }));
    for (int64_t index : {int64_t{0}, int64_t{9}, int64_t{5}})
      starts.push_back(SystemStatusService::scanModule(index, ignore, {}, [&] { heard.push_back("nobody"); }));
    returned = true;
  });
  ASSERT_TRUE(eventually([&] { return returned.load(); }));
  EXPECT_EQ(starts,
            (std::vector<ModuleScanStart>{ModuleScanStart::started, ModuleScanStart::joined, ModuleScanStart::none,
                                          ModuleScanStart::none, ModuleScanStart::none}));
  EXPECT_TRUE(SystemStatusService::isScanning(kSimilar));

  fakes->finish(kSimilar);
  ASSERT_TRUE(eventually([&] { return !SystemStatusService::isScanning(kSimilar); }));
  dispatch::drainMain();
  SystemStatusService::scanResults().removeObserver(token);

  EXPECT_EQ(heard, (std::vector<std::string>{"percent", "starter done", "joiner done", "ready: Similar"}));
  EXPECT_EQ(fakes->started(), (std::vector<int64_t>{kSimilar}));
}

}  // namespace
