// A scan that reports every file, into a shown overview pair (offscreen):
// 1,000,000 progress texts and 1,000,000 increments of 1/1,000,000, first
// called straight from the main thread, then each posted to the main queue
// as the services post them. Prints the main-queue time of each run and what
// the labels read at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QLabel>

#include "offscreen_app.h"
#include "pages/overview/bottom_overview_page.h"
#include "pages/overview/overview_members.h"
#include "pages/overview/top_overview_page.h"
#include "platform/core/dispatch.h"

namespace {

constexpr int kCalls = 1'000'000;

template <class F>
double timedMs(F&& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Lets the text line's timer fire once more, outside the timed part.
void settle() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
  while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char** argv) {
  bench::MainQueueApp app(argc, argv);

  const pages::OverviewMember& member = *pages::overviewMember(2);
  pages::TopOverviewPage top(member);
  pages::BottomOverviewPage bottom(member);
  top.resize(700, 400);
  bottom.resize(700, 200);
  top.show();
  bottom.show();
  top.viewWillAppear();
  bottom.viewWillAppear();
  bottom.pathDesc()->show();

  std::vector<std::string> texts;
  texts.reserve(kCalls);
  for (int i = 0; i < kCalls; ++i) texts.push_back("/home/user/.cache/app/file-" + std::to_string(i) + ".bin");
  const float increment = 1.0f / kCalls;

  top.startScan();
  const double direct = timedMs([&] {
    for (int i = 0; i < kCalls; ++i) {
      bottom.progress(texts[static_cast<size_t>(i)], 1);
      top.percent(increment);
    }
    QCoreApplication::processEvents();
  });
  settle();
  std::printf("%-52s %10.1f ms   (%s, %s)\n", "1,000,000 texts and increments, called directly", direct,
              qPrintable(top.percentLabel()->text()), qPrintable(bottom.pathDesc()->text()));
  top.endScan();

  top.startScan();
  auto queue = platform::dispatch::mainQueue();
  for (int i = 0; i < kCalls; ++i) {
    queue->async([&bottom, &texts, i] { bottom.progress(texts[static_cast<size_t>(i)], 1); });
    queue->async([&top, increment] { top.percent(increment); });
  }
  const double posted = timedMs([] { platform::dispatch::drainMain(); });
  settle();
  std::printf("%-52s %10.1f ms   (%s, %s)\n", "the same, each posted to the main queue", posted,
              qPrintable(top.percentLabel()->text()), qPrintable(bottom.pathDesc()->text()));
  return 0;
}
