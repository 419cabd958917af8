// Runs the Duplicate or Similar engine's scan on one folder, as the pages do,
// and prints the groups it publishes: one path a line, a blank line between
// groups, paths sorted within a group, groups sorted by their first path.
//
//   sweepora_groups duplicate FOLDER [--size KIB] [--peak] [--times]
//   sweepora_groups similar FOLDER [--threshold N] [--peak] [--times]
//
// --peak prints the process's peak resident size (getrusage) to stderr;
// --times prints when the walk (the return of scan) and the scan ended.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "duplicates/duplicate_service.h"
#include "duplicates/group_nodes.h"
#include "duplicates/similar_service.h"
#include "model/app_module_service.h"
#include "platform/core/dispatch.h"

namespace {

int usage() {
  std::cerr << "usage: sweepora_groups duplicate FOLDER [--size KIB] [--peak] [--times]\n"
               "       sweepora_groups similar FOLDER [--threshold N] [--peak] [--times]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string_view engine = argv[1];
  const std::string folder = argv[2];
  int64_t size = 0;
  int64_t threshold = duplicates::SimilarService::threshold();
  bool printPeak = false;
  bool printTimes = false;
  for (int i = 3; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--peak") {
      printPeak = true;
    } else if (option == "--times") {
      printTimes = true;
    } else if (option == "--size" && i + 1 < argc) {
      size = std::atoll(argv[++i]);
    } else if (option == "--threshold" && i + 1 < argc) {
      threshold = std::atoll(argv[++i]);
    } else {
      return usage();
    }
  }

  // This thread is the main queue; an empty catalogue takes the results.
  platform::dispatch::drainMain();
  model::AppModuleService::setAppModulesForTesting(std::vector<model::Module>(12));

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto secondsSince = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
  bool done = false;
  int64_t moduleIndex = 0;
  if (engine == "duplicate") {
    duplicates::DuplicateService::setPath(folder);
    duplicates::DuplicateService::setSize(size);
    moduleIndex = duplicates::DuplicateService::moduleIndex;
    duplicates::DuplicateService::scan({}, {}, [&done] { done = true; });
  } else if (engine == "similar") {
    duplicates::SimilarService::setPath(folder);
    duplicates::SimilarService::setThreshold(threshold);
    moduleIndex = duplicates::SimilarService::moduleIndex;
    duplicates::SimilarService::scan({}, {}, [&done] { done = true; });
  } else {
    return usage();
  }
  const double walked = secondsSince(start);
  platform::dispatch::runMainUntil([&done] { return done; }, std::chrono::hours(24));
  if (printTimes) std::fprintf(stderr, "walk %.3f s, scan %.3f s\n", walked, secondsSince(start));

  std::vector<std::vector<std::string>> groups;
  const auto& categories = model::AppModuleService::appModules()[moduleIndex].categories;
  for (const auto& category : categories ? *categories : std::vector<model::Category>{}) {
    std::vector<std::string> paths;
    for (const auto& file : category.files) {
      if (!duplicates::namesNoFile(*file)) paths.push_back(file->url.path());
    }
    if (paths.empty()) continue;  // the placeholder
    std::sort(paths.begin(), paths.end());
    groups.push_back(std::move(paths));
  }
  std::sort(groups.begin(), groups.end());

  std::string out;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) out += '\n';
    for (const auto& path : groups[g]) out += path + '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (printPeak) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak resident size: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  // The engines' queues may still hold idle threads: leave without tearing down.
  std::fflush(stdout);
  std::_Exit(0);
}
