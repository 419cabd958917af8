// Main-thread cost of the System Status pages, offscreen: 1,000 ticks of
// each overview refresh tag and of a full set, each with the repaint it
// causes, then the same with a battery that answers only after 100 ms, the
// popover gauge's tick and a memory-graph paint. Prints the mean and worst
// main-thread CPU time (CLOCK_THREAD_CPUTIME_ID) per tick.
//
//   sweepora_status_bench [host root]   (default: this machine, "/")
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include "main_thread_time.h"
#include "offscreen_app.h"
#include "pages/status/memory_view.h"
#include "pages/status/status_detail_memory_view.h"
#include "pages/status/status_top_overview_contoller.h"
#include "platform/core/dispatch.h"
#include "platform/fs/system_path.h"
#include "shell/main_queue_bridge.h"

namespace {

using namespace pages::status;

// Timers that never fire: the bench drives the ticks itself.
class NoTimers : public TimerSource {
 public:
  std::unique_ptr<RepeatingTimer> start(std::chrono::milliseconds, std::function<void()>) override {
    return std::make_unique<RepeatingTimer>();
  }
};

using bench::measure;

void benchOverview(const char* title, BatterySampler::Reader battery) {
  NoTimers timers;
  StatusTopOverviewContoller page({.timers = &timers, .buildUp = std::chrono::milliseconds(0), .battery = battery});
  page.resize(820, 360);
  page.show();
  QCoreApplication::processEvents();
  std::printf("%s\n", title);
  for (const char* tag : {"cpu", "memory", "disk", "battery"}) {
    measure((std::string("  tick ") + tag).c_str(), 1000, [&] {
      page.startTimer(tag);
      page.repaint();
    });
  }
  measure("  full set", 1000, [&] {
    for (const char* tag : {"cpu", "memory", "disk", "battery"}) page.startTimer(tag);
    page.repaint();
  });
  while (page.batteryReadingInFlight()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char** argv) {
  bench::OffscreenApp app(argc, argv);
  const std::string root = argc > 1 ? argv[1] : "/";
  platform::setSystemRootForTesting(root);
  shell::MainQueueBridge mainQueue;
  std::printf("host root: %s\n", root.c_str());

  benchOverview("overview, battery read off the main thread", {});
  benchOverview("overview, battery answering after 100 ms", [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return BatterySampler::readBattery();
  });

  NoTimers timers;
  StatusDetailMemoryView gauge(nullptr, timers);
  gauge.resize(96, 96);
  gauge.show();
  measure("gauge tick", 1000, [&] {
    gauge.getCurrentWave();
    gauge.repaint();
  });

  MemoryView memory;
  memory.resize(340, 100);
  QImage image(340, 100, QImage::Format_ARGB32);
  measure("memory graph paint", 1000, [&] {
    QPainter painter(&image);
    memory.drawMemoryBarGraph(&painter);
  });
  platform::setSystemRootForTesting("/");
  return 0;
}
