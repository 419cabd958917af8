// The clean receiver hands the helper's processed reports over in batches
// (a run of a million files must not post a million main-queue steps), in
// their order, all of them before the end of the request.
#include <gtest/gtest.h>

#include <thread>

#include "cleaning/clean_protocol.h"
#include "pages/framework/right_bottom_view_controller.h"
#include "pages_support/page_fixture.h"

namespace {

class RecordingBar final : public pages::RightBottomViewController {
 public:
  void helperProcessedBatch(const std::vector<std::pair<std::string, int64_t>>& batch) override {
    ++steps;
    if (ended) reportAfterEnd = true;
    RightBottomViewController::helperProcessedBatch(batch);
  }
  void helperProcessed(const std::string& url, int64_t) override { urls.push_back(url); }
  void helperFinished(bool, const std::vector<std::string>&) override { ended = true; }

  int steps = 0;
  bool ended = false;
  bool reportAfterEnd = false;
  std::vector<std::string> urls;
};

class CleanReceiverBatches : public pagetest::PageFixture {};

TEST_F(CleanReceiverBatches, ReportsComeInOrderInFewStepsBeforeTheEnd) {
  constexpr int kReports = 20000;
  RecordingBar bar;
  auto receiver = bar.cleanReceiver();
  std::thread connection([receiver] {
    for (int i = 0; i < kReports; ++i) receiver->processed("file:///f" + std::to_string(i), 1);
    receiver->finished(true, {});
  });
  connection.join();
  ASSERT_TRUE(waitFor([&] { return bar.ended; }));
  ASSERT_EQ(bar.urls.size(), static_cast<size_t>(kReports));
  for (int i = 0; i < kReports; ++i) ASSERT_EQ(bar.urls[static_cast<size_t>(i)], "file:///f" + std::to_string(i));
  EXPECT_LT(bar.steps, kReports / 10);
  EXPECT_FALSE(bar.reportAfterEnd);
}

}  // namespace
