#include "scanner_harness.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "platform/core/dispatch.h"
#include "platform/resources/plist.h"

extern char** environ;

namespace scannertest {
namespace dispatch = platform::dispatch;
namespace {

constexpr const char* kChildMarker = "SWEEPORA_SCANNER_TEST_UNPRIVILEGED";
constexpr uid_t kNobody = 65534;

}  // namespace

float ScanRecord::percentSum() const {
  float sum = 0;
  for (float p : percents) sum += p;
  return sum;
}

std::vector<std::string> ScanRecord::texts() const {
  std::vector<std::string> out;
  for (const auto& [text, bytes] : progress) out.push_back(text);
  return out;
}

void ScannerTest::SetUp() {
  dispatch::drainMain();  // this thread owns the main queue
  model::AppModuleService::setAppModulesForTesting(std::vector<model::Module>(12));
}

void ScannerTest::TearDown() {
  dispatch::drainMain();
  model::AppModuleService::setAppModulesForTesting(std::vector<model::Module>(12));
}

ScanRecord ScannerTest::scanModule(const ScanEntry& scan, int64_t moduleIndex,
                                  std::optional<std::vector<model::Category>> categories) {
  setCategories(moduleIndex, std::move(categories));
  auto record = runScan(scan, moduleIndex);
  EXPECT_EQ(record.doneCount, 1);
  EXPECT_TRUE(record.doneLast);
  EXPECT_FALSE(record.offMainCall);
  EXPECT_EQ(record.percentSum(), 1.0f);
  return record;
}

ScanRecord ScannerTest::runScan(const ScanEntry& scan, int64_t moduleIndex) {
  auto record = std::make_shared<ScanRecord>();
  auto returned = std::make_shared<std::atomic<bool>>(false);
  auto after = [record] {
    if (record->doneCount > 0) record->doneLast = false;
    record->offMainCall |= !dispatch::isMainThread();
  };
  dispatch::globalQueue()->async([=] {
    scan(
        [record, after](const std::string& text, int64_t bytes) {
          after();
          record->progress.emplace_back(text, bytes);
        },
        [record, after](float percent) {
          after();
          record->percents.push_back(percent);
        },
        [record, moduleIndex] {
          record->offMainCall |= !dispatch::isMainThread();
          ++record->doneCount;
          record->doneLast = true;
          record->categories = model::AppModuleService::appModules()[static_cast<size_t>(moduleIndex)].categories;
        });
    returned->store(true);
    dispatch::mainQueue()->async([] {});  // wake the main loop to see it
  });
  EXPECT_TRUE(
      dispatch::runMainUntil([&] { return record->doneCount > 0 && returned->load(); }, std::chrono::seconds(60)));
  // Anything queued after done would show now.
  dispatch::runMainUntil({}, std::chrono::milliseconds(20));
  return *record;
}

void ScannerTest::setCategories(int64_t moduleIndex, std::optional<std::vector<model::Category>> categories) {
  model::AppModuleService::appModules()[static_cast<size_t>(moduleIndex)].categories = std::move(categories);
}

std::filesystem::path ScannerTest::home(std::string_view relative) const { return system.home() / relative; }
std::filesystem::path ScannerTest::root(std::string_view relative) const { return system.root() / relative; }

model::FolderUrl location(const std::string& catalogueString) {
  return model::AppModuleService::updateModuleURLFormat(platform::plist::Value(catalogueString));
}

void makeFile(const std::filesystem::path& path, int64_t size, std::chrono::system_clock::duration age) {
  std::filesystem::create_directories(path.parent_path());
  { std::ofstream touch(path, std::ios::binary); }
  std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
  const auto when = std::chrono::system_clock::now() - age;
  const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(sinceEpoch / 1'000'000'000);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(sinceEpoch % 1'000'000'000);
  EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<std::string> names(const std::vector<model::FolderInfoPtr>& nodes) {
  std::vector<std::string> out;
  for (const auto& node : nodes) out.push_back(node->name);
  return out;
}

bool numberedInOrder(const std::vector<model::FolderInfoPtr>& nodes) {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i]->findex != static_cast<int64_t>(i)) return false;
  return true;
}

bool runsUnprivileged(const std::filesystem::path& fixture) {
  if (std::getenv(kChildMarker) != nullptr) {
    if (geteuid() != 0) return true;
    // The child: hand the fixture over, then drop root for good.
    std::error_code ec;
    bool handed = lchown(fixture.c_str(), kNobody, kNobody) == 0;
    for (auto it = std::filesystem::recursive_directory_iterator(fixture, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      handed = handed && lchown(it->path().c_str(), kNobody, kNobody) == 0;
    if (ec || !handed || setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      ADD_FAILURE() << "cannot become nobody";
      return false;
    }
    return true;
  }
  if (geteuid() != 0) return true;

  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::string marker = std::string(kChildMarker) + "=1";
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(marker.data());
  env.push_back(nullptr);
  std::string self = "/proc/self/exe";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) {
    ADD_FAILURE() << "cannot start the unprivileged child";
    return false;
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged run failed (status " << status << ")";
  return false;
}

}  // namespace scannertest
