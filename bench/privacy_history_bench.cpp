// The Privacy scan and clean of a large Chromium history: a History store
// with Chrome's real table layout holding 1,000,000 visits of 250,000
// addresses (about 190 MB), in a temporary home. Prints the store's size, the
// scan's and the clean's wall-clock time, and the process's peak resident
// size after each.
//
//   build/bench/privacy_history_bench [visits [scan]]
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/app_module_service.h"
#include "model/catalogue_records.h"
#include "platform/core/dispatch.h"
#include "platform/fs/system_path.h"
#include "platform/resources/bundle.h"
#include "privacy/privacy_service.h"
#include "step_timer.h"

namespace {

namespace fs = std::filesystem;
using privacy::PrivacyService;

long peakResidentMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

double cpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A step's wall-clock time, and the processor time it took (the machine may be shared).
template <class F>
void timedWithCpu(const char* what, F&& step) {
  const double cpu = cpuSeconds();
  bench::timed(what, step);
  std::printf("%-52s %10.1f ms\n", "  of which processor time", (cpuSeconds() - cpu) * 1000);
}

void run(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", error ? error : "sqlite error");
    std::exit(1);
  }
}

// The layout's statements; SQLite makes its own tables (sqlite_sequence) itself.
std::string layout(const fs::path& path) {
  std::ifstream in(path);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (!line.starts_with("CREATE TABLE sqlite_")) out += line + "\n";
  return out;
}

// Visits spread over the addresses, each with the context row Chrome keeps
// for it, all in Chrome's microseconds since 1601.
void makeHistory(const fs::path& store, long visits) {
  fs::create_directories(store.parent_path());
  sqlite3* db = nullptr;
  sqlite3_open(store.c_str(), &db);
  run(db, layout(fs::path(SWEEPORA_SOURCE_DIR) / "tests/fixtures/browser-schemas/chrome-history.sql"));
  const long urls = visits / 4;
  run(db, "pragma synchronous = off; begin;");  // a fixture need not survive a power cut
  run(db,
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(urls) +
          ") insert into urls(id, url, title, visit_count, last_visit_time) select i,"
          " 'https://www.site' || (i % 5000) || '.example/articles/' || i || '/a-reasonably-long-page-name?ref=feed',"
          " 'Article number ' || i || ' - Some Site Name', 4, 13300000000000000 + i from n;");
  run(db,
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(visits) +
          ") insert into visits(id, url, visit_time, from_visit, transition, segment_id, visit_duration,"
          " originator_cache_guid) select i, 1 + (i % " + std::to_string(urls) +
          "), 13300000000000000 + i * 1000, i - 1, 805306368, i % 1000, 12345678, '' from n;");
  run(db,
      "insert into context_annotations(visit_id, context_annotation_flags, duration_since_last_visit,"
      " page_end_reason, total_foreground_duration) select id, 0, 1000000, 3, 5000000 from visits;");
  run(db, "commit;");
  sqlite3_close(db);
}

std::vector<model::Module> privacyCatalogue() {
  std::vector<model::Module> modules(12);
  auto& categories = modules[PrivacyService::moduleIndex].categories.emplace(3);
  categories[0].title = "Google Chrome";
  categories[1].title = "Firefox";
  categories[2].title = "Safari";
  return modules;
}

}  // namespace

int main(int argc, char** argv) {
  const long visits = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  std::string pattern = (fs::temp_directory_path() / "sweepora-history-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path home = pattern;
  platform::setHomeDirectoryForTesting(home.string());
  ::unsetenv("XDG_CONFIG_HOME");
  platform::Bundle::setMainResourcePathForTesting((fs::path(SWEEPORA_SOURCE_DIR) / "resources").string());
  model::AppModuleService::setAppModulesForTesting(privacyCatalogue());

  const fs::path history = home / ".config/chromium/Default/History";
  bench::timed("make the store", [&] { makeHistory(history, visits); });
  std::printf("%-52s %10.1f MB\n", (std::to_string(visits) + " visits, History").c_str(),
              static_cast<double>(fs::file_size(history)) / 1e6);
  std::printf("%-52s %10ld MiB\n", "peak resident before the scan", peakResidentMiB());

  timedWithCpu("scan (readers and publishing)", [] {
    PrivacyService::scan({}, {}, {});
    platform::dispatch::drainMain();
  });
  auto& category = (*model::AppModuleService::appModules()[PrivacyService::moduleIndex].categories)[0];
  for (const auto& node : category.files)
    std::printf("  %-50s %10zu entries\n", node->name.c_str(), node->children.size());
  std::printf("%-52s %10ld MiB\n", "peak resident after the scan", peakResidentMiB());

  if (argc > 2 && std::string(argv[2]) == "scan") return 0;  // the scan alone, for a profiler

  // Visit History checked whole, as its box in the list does.
  for (const auto& node : category.files) {
    if (node->name != PrivacyService::rawValue(PrivacyService::BowserList::Visit)) continue;
    model::AppModuleService::updateState(model::kChecked, PrivacyService::moduleIndex, 0, node->findex, -1);
  }
  std::optional<PrivacyService::CleanResult> result;
  timedWithCpu("clean of Visit History", [&] {
    result = PrivacyService::cleanChrome(0);
    platform::dispatch::drainMain();
  });
  if (result) std::printf("  credited %lld entries, %lld failed\n", static_cast<long long>(result->count),
                          static_cast<long long>(result->failed));
  std::printf("%-52s %10ld MiB\n", "peak resident after the clean", peakResidentMiB());

  model::AppModuleService::resetForTesting();
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return 0;
}
