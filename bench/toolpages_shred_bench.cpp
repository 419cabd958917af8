// A shred run of 1,000,000 entries (one picked folder recorded with that
// many files) through the real Shredder bar, its clean receiver, the
// chunked requests and a scripted relay that reports every entry: how many
// main-queue steps the reports took, the longest of them, and the end of
// the run (accounting, selection, folder removal).
#include <QCoreApplication>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_set>

#include "cleaning/shred_service.h"
#include "cleaning/xpc_util.h"
#include "pages/framework/dialogs.h"
#include "pages/modules/shredder/shred_run_end.h"
#include "pages/modules/shredder/shredder_bottom_detail_controller.h"
#include "platform/fs/url.h"
#include "support/cleaning/scripted_relay.h"
#include "toolpages_bench.h"

namespace toolbench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kEntries = 1'000'000;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Confirms every question.
class Confirming final : public pages::Dialogs {
 public:
  int runModal(QWidget*, const pages::DialogText&) override { return 0; }
  void chooseFolder(QWidget*, const QString&, std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
};

// The bar, timing its main-queue steps.
class TimedBar final : public pages::ShredderBottomDetailController {
 public:
  void helperProcessedBatch(const std::vector<std::pair<std::string, int64_t>>& batch) override {
    const auto start = Clock::now();
    ShredderBottomDetailController::helperProcessedBatch(batch);
    longestStep = std::max(longestStep, msSince(start));
    ++steps;
    reports += batch.size();
  }
  void helperFinished(bool result, const std::vector<std::string>& errorFiles) override {
    const auto start = Clock::now();
    ShredderBottomDetailController::helperFinished(result, errorFiles);
    finishedStep = msSince(start);
  }
  void shredRunEnded(pages::ShredRunTally tally) override {
    const auto start = Clock::now();
    ShredderBottomDetailController::shredRunEnded(std::move(tally));
    endStep = msSince(start);
  }
  size_t steps = 0;
  size_t reports = 0;
  double longestStep = 0;
  double finishedStep = 0;
  double endStep = 0;
};

}  // namespace

void shredRunFigures() {
  using cleaning::ShredService;
  char name[] = "/tmp/sweepora-shred-bench-XXXXXX";
  if (::mkdtemp(name) == nullptr) return;
  const std::string folder = name;
  std::vector<std::string> recorded;
  recorded.reserve(kEntries);
  for (size_t i = 0; i < kEntries; ++i)
    recorded.push_back(platform::Url::fileURLWithPath(folder + "/f" + std::to_string(i)).absoluteString());
  ShredService::shredDict() = {{folder, std::move(recorded)}};

  Confirming dialogs;
  pages::Dialogs::setCurrentForTesting(&dialogs);
  testsupport::ScriptedRelay relay(testsupport::helperRemovesAll());
  cleaning::XPCUtil::main().setConnectorForTesting(relay.connector());
  TimedBar bar;
  bar.viewWillAppear();

  const auto start = Clock::now();
  bar.shredAction();
  while (bar.scanning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double total = msSince(start);

  std::printf("%-52s %10.1f ms\n", "1,000,000-entry shred run, press to end", total);
  std::printf("%-52s %10zu     (%zu reports, %zu requests)\n", "  main-queue steps for the reports", bar.steps,
              bar.reports, relay.requests().size());
  std::printf("%-52s %10.1f ms\n", "  longest of those steps", bar.longestStep);
  std::printf("%-52s %10.1f ms\n", "  the helper's end, handed to the tally", bar.finishedStep);
  std::printf("%-52s %10.1f ms   (%s; folder %s)\n", "  the run's end step: selection, folder, pages", bar.endStep,
              qPrintable(bar.totalSize()->text()), std::filesystem::exists(folder) ? "kept" : "removed");
  cleaning::XPCUtil::main().setConnectorForTesting({});
  pages::Dialogs::setCurrentForTesting(nullptr);

  // The accounting alone, on the same run: every entry reported, then the
  // last 1,000 left out.
  std::vector<std::string> run;
  std::map<std::string, int64_t> sizes;
  std::unordered_set<std::string> processed;
  for (size_t i = 0; i < kEntries; ++i) {
    run.push_back(platform::Url::fileURLWithPath(folder + "/f" + std::to_string(i)).absoluteString());
    sizes.emplace(run.back(), 1);
  }
  processed.insert(run.begin(), run.end() - 1000);
  const std::vector<cleaning::ShredService::FolderSelection> picked = {{folder, run}};
  for (const bool all : {true, false}) {
    if (all)
      processed.insert(run.end() - 1000, run.end());
    else
      for (size_t i = kEntries - 1000; i < kEntries; ++i) processed.erase(run[i]);
    const auto tallying = Clock::now();
    pages::ShredRunTally tally = pages::tallyShredRun(run, sizes, processed, {});
    const double tallyMs = msSince(tallying);
    const auto ending = Clock::now();
    const pages::ShredRunEnd end = pages::shredRunEnd(std::move(tally), {folder}, {}, picked);
    std::printf("%-52s %10.1f ms   (%lld shredded, %zu failed; off the main queue)\n",
                all ? "  tally alone, all reported" : "  tally alone, 1,000 not reported", tallyMs,
                static_cast<long long>(end.shreddedNumber), end.failed.size());
    std::printf("%-52s %10.1f ms   (%zu folders kept)\n",
                all ? "  selection step alone, all reported" : "  selection step alone, 1,000 not reported",
                msSince(ending), end.foldersKept.size());
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace toolbench
