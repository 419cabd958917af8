#include "scan_harness.h"

#include <algorithm>
#include <atomic>

namespace duptest {

bool ScanRecord::sawText(const std::string& text) const {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

void ScanFixture::SetUp() {
  platform::dispatch::drainMain();  // this thread owns the main queue
  std::vector<model::Module> modules(12);
  model::AppModuleService::setAppModulesForTesting(std::move(modules));
}

void ScanFixture::TearDown() { platform::dispatch::drainMain(); }

ScanRecord ScanFixture::runScan(const ScanEntry& scan, int64_t moduleIndex) {
  auto record = std::make_shared<ScanRecord>();
  auto done = std::make_shared<bool>(false);
  auto walked = std::make_shared<std::atomic<bool>>(false);
  platform::dispatch::globalQueue()->async([scan, record, done, walked, moduleIndex] {
    scan([record](const std::string& text, int64_t) { record->texts.push_back(text); },
         [record](float percent) { record->percents.push_back(percent); },
         [record, done, moduleIndex] {
           ++record->doneCount;
           record->categories = model::AppModuleService::appModules()[moduleIndex].categories;
           *done = true;
         });
    *walked = true;
    platform::dispatch::mainQueue()->async([] {});  // wake the main loop to see it
  });
  EXPECT_TRUE(platform::dispatch::runMainUntil([&] { return *done && walked->load(); }, std::chrono::seconds(60)));
  platform::dispatch::drainMain();
  return *record;
}

std::vector<std::vector<std::string>> groupNames(const std::vector<model::Category>& groups,
                                                 const std::string& root) {
  std::vector<std::vector<std::string>> out;
  for (const auto& group : groups) {
    std::vector<std::string> names;
    for (const auto& file : group.files) {
      std::string p = file->url.path();
      names.push_back(p.rfind(root + "/", 0) == 0 ? p.substr(root.size() + 1) : p);
    }
    std::sort(names.begin(), names.end());
    out.push_back(std::move(names));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace duptest
