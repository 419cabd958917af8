// Runs the Duplicate or Similar engine's scan on one folder, as the pages do,
// and prints the groups it publishes: one path a line, a blank line between
// groups, paths sorted within a group, groups sorted by their first path.
//
//   sweepora_groups duplicate FOLDER [--size KIB]
//   sweepora_groups similar FOLDER [--threshold N]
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
  std::cerr << "usage: sweepora_groups duplicate FOLDER [--size KIB]\n"
               "       sweepora_groups similar FOLDER [--threshold N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string_view engine = argv[1];
  const std::string folder = argv[2];
  int64_t size = 0;
  int64_t threshold = duplicates::SimilarService::threshold();
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--size") {
      size = std::atoll(argv[i + 1]);
    } else if (option == "--threshold") {
      threshold = std::atoll(argv[i + 1]);
    } else {
      return usage();
    }
  }

  // This thread is the main queue; an empty catalogue takes the results.
  platform::dispatch::drainMain();
  model::AppModuleService::setAppModulesForTesting(std::vector<model::Module>(12));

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
  platform::dispatch::runMainUntil([&done] { return done; }, std::chrono::hours(24));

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
  // The engines' queues may still hold idle threads: leave without tearing down.
  std::fflush(stdout);
  std::_Exit(0);
}
