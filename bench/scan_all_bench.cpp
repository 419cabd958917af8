// Main-thread cost of the popover's processor, disk and battery graphs and
// of the scan-all bottom page, offscreen: 1,000 timer ticks of each graph,
// each with the paint it causes and the graph's own samplers (then the
// battery once more, answering only after 100 ms; both battery runs start
// once a first reading is drawn), and 1,000,000 progress
// texts and increments (spread over the eight modules) through the bottom
// page of the real window, which hands each increment on to its module's
// overview page. Prints main-thread CPU time (CLOCK_THREAD_CPUTIME_ID).
//
//   sweepora_scan_all_bench [host root]   (default: the recorded laptop tree)
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QMainWindow>
#include <QProgressBar>

#include "main_thread_time.h"
#include "metrics/system_status_service.h"
#include "model/page_table.h"
#include "offscreen_app.h"
#include "pages/product_pages.h"
#include "pages/status/battery_view.h"
#include "pages/status/cpu_view.h"
#include "pages/status/disk_view.h"
#include "pages/status/scan_all_rows.h"
#include "pages/status/status_bottom_detail_controller.h"
#include "pages_support/no_status_item.h"
#include "platform/fs/system_path.h"
#include "shell/application.h"
#include "shell/left_table_view_controller.h"
#include "shell/main_queue_bridge.h"
#include "shell/main_window_controller.h"
#include "shell/right_split_controller.h"
#include "shell/root_view_controller.h"

namespace {

using namespace pages::status;
using bench::measure;

constexpr int kCalls = 1'000'000;

// The window writes its defaults below HOME: keep the user's own folder out.
std::string scratchHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "scan-all-bench-XXXXXX").string();
  const char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) return {};
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) ::setenv(name, made, 1);
  return made;
}

void benchGraph(const char* name, GraphView& graph, const std::function<bool()>& ready = [] { return true; }) {
  graph.resize(660, 100);
  graph.show();
  QCoreApplication::processEvents();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!ready() && std::chrono::steady_clock::now() < giveUp)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  measure(name, 1000, [&] {
    graph.redraw();
    graph.repaint();
  });
}

void benchBottomPage() {
  auto app = shell::launchApplication(std::make_unique<pagetest::NoStatusItem>(), {.crashReporting = false, .pages = pages::productPages()});
  auto* root = qobject_cast<shell::RootViewController*>(app->windowController->mainWindow()->centralWidget());
  auto* sidebar = qobject_cast<shell::LeftTableViewController*>(root->childViewController(0)->childViewController(0));
  auto* bottom = dynamic_cast<StatusBottomDetailController*>(
      sidebar->rightSplitController()->childViewController(1)->childViewController(
          *model::PageTable::childIndex("System Status Detail")));
  if (bottom == nullptr) {
    std::printf("no scan-all bottom page\n");
    return;
  }
  bottom->scanAllStarted(static_cast<int64_t>(kScanAllRowModules.size()));
  std::vector<std::string> texts;
  texts.reserve(kCalls);
  for (int i = 0; i < kCalls; ++i) texts.push_back("/home/user/.cache/app/file-" + std::to_string(i) + ".bin");
  const float increment = static_cast<float>(kScanAllRowModules.size()) / kCalls;
  const double start = bench::threadMicros();
  for (int i = 0; i < kCalls; ++i) {
    bottom->progress(texts[static_cast<size_t>(i)], 4096);
    bottom->showPercent(increment, kScanAllRowModules[static_cast<size_t>(i) % kScanAllRowModules.size()]);
  }
  const double micros = bench::threadMicros() - start;
  std::printf("%d progress + showPercent   %8.1f ms   (%.3f us a pair), bar %d/%d\n", kCalls, micros / 1000,
              micros / kCalls, bottom->progressView->value(), StatusBottomDetailController::kBarMaximum);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string home = scratchHome();
  bench::OffscreenApp app(argc, argv);
  const std::string root = argc > 1 ? argv[1] : SWEEPORA_SOURCE_DIR "/tests/fixtures/host/laptop";
  platform::setSystemRootForTesting(root);
  shell::MainQueueBridge mainQueue;
  std::printf("host root: %s\n", root.c_str());
  {
    CPUView cpu;
    benchGraph("processor graph tick", cpu);
    DiskView disk;
    benchGraph("disk graph tick", disk);
    BatteryView battery;
    benchGraph("battery graph tick", battery, [&] { return battery.lastReading().has_value(); });
    std::printf("  battery found: %s\n", battery.lastReading() && battery.lastReading()->found ? "yes" : "no");
    BatteryView slowBattery(nullptr, [] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return BatterySampler::readBattery();
    });
    benchGraph("battery after 100 ms tick", slowBattery, [&] { return slowBattery.lastReading().has_value(); });
  }
  benchBottomPage();
  platform::setSystemRootForTesting("/");
  if (!home.empty()) std::filesystem::remove_all(home);
  return 0;
}
