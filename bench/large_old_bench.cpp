// The LargeAndOld File scan beside `find` with the same predicate, on one
// generated home folder:
//
//   sweepora_large_old_bench [COUNT] [SEED]
//
// Builds COUNT files (200,000 by default; sizes are sparse, so the tree takes
// almost no disk) in nested folders of a temporary home, with a Library
// folder and hidden folders that both must skip, warms the cache with one
// untimed `find`, then times one scan and one `find` and prints the ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/fs/system_path.h"
#include "scanners/large_and_old_file_service.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using scanners::LargeAndOldFileService;

constexpr int64_t kMiB = 1024 * 1024;

bool makeFile(const std::string& path, int64_t size, int64_t ageSeconds) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = size == 0 || ::ftruncate(fd, size) == 0;
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - ageSeconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ok = ::futimens(fd, times) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

// Mostly small and recent; a few large, a few old, some ".zip".
bool buildTree(const fs::path& home, int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int i = 0; i < count; ++i) {
    char folder[96];
    const char* top = i % 50 == 0 ? "Library/Caches" : (i % 37 == 0 ? ".cache" : "Documents");
    std::snprintf(folder, sizeof folder, "%s/d%03d/e%02d", top, i / 2000, i / 50 % 40);
    const fs::path dir = home / folder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const int roll = percent(random);
    const int64_t size = roll < 2 ? 150 * kMiB : (roll < 8 ? 8 * kMiB : 4096);
    const int64_t age = roll >= 90 ? 400LL * 86400 : (roll >= 80 ? 45LL * 86400 : 3600);
    const char* extension = roll == 50 ? ".zip" : ".dat";
    if (!makeFile((dir / ("f" + std::to_string(i) + extension)).string(), size, age)) return false;
  }
  return true;
}

// Runs find with `args`, output to `output`; seconds, or -1 on failure.
double timeFind(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t countLines(const std::string& path) {
  size_t lines = 0;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) lines += c == '\n';
    std::fclose(f);
  }
  return lines;
}

// Times one scan of the home folder; the number of distinct files it listed
// (a file may be in a size and an age category) in *listed.
double timeScan(size_t* listed) {
  platform::dispatch::drainMain();  // this thread is the main queue
  std::vector<model::Module> modules(12);
  modules[static_cast<size_t>(LargeAndOldFileService::moduleIndex)].categories = std::vector<model::Category>(4);
  model::AppModuleService::setAppModulesForTesting(std::move(modules));

  bool done = false;
  const auto start = Clock::now();
  platform::dispatch::globalQueue()->async([&done] {
    LargeAndOldFileService::scan([](const std::string&, int64_t) {}, [](float) {}, [&done] { done = true; });
  });
  platform::dispatch::runMainUntil([&done] { return done; }, std::chrono::minutes(10));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::set<std::string> files;
  for (const auto& category :
       *model::AppModuleService::appModules()[static_cast<size_t>(LargeAndOldFileService::moduleIndex)].categories)
    for (const auto& file : category.files) files.insert(file->url.absoluteString());
  *listed = files.size();
  return done ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200'000;
  const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
  if (count <= 0) {
    std::fprintf(stderr, "usage: sweepora_large_old_bench [COUNT] [SEED]\n");
    return 2;
  }

  std::string pattern = (fs::temp_directory_path() / "sweepora-large-old-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path home = fs::canonical(pattern) / "home";
  fs::create_directories(home);
  std::printf("building %d files below %s ...\n", count, home.c_str());
  if (!buildTree(home, count, seed)) {
    std::fprintf(stderr, "cannot build the tree\n");
    fs::remove_all(pattern);
    return 1;
  }
  platform::setHomeDirectoryForTesting(home.string());

  // What the scan keeps: Library and hidden entries pruned, ".zip" entries
  // not entered, files (and ".zip" entries) over 5 MiB or untouched for 30 days.
  const std::string h = home.string();
  const std::vector<std::string> find = {
      "find",   h,    "(",     "-path",     h + "/Library", "-o",     "-name",  ".*",    ")",
      "-prune", "-o", "(",     "-name",     "*.zip",        "-prune", "-o",     "-type", "f",
      ")",      "(",  "-size", "+5242880c", "-o",           "-mmin",  "+43200", ")",     "-print"};
  // Warms the cache for both, and says what find lists.
  const std::string findList = pattern + "/find.txt";
  timeFind(find, findList);
  const size_t findListed = countLines(findList);

  size_t listed = 0;
  const double scan = timeScan(&listed);
  const double peer = timeFind(find);
  fs::remove_all(pattern);
  if (scan < 0 || peer < 0) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  std::printf("LargeAndOld File scan: %.3f s (%zu files)\n", scan, listed);
  std::printf("find, same predicate:  %.3f s (%zu files)\n", peer, findListed);
  std::printf("ratio scan / find:     %.2f\n", scan / peer);
  return 0;
}
