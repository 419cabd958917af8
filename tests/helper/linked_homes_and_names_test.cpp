// The test build of the helper as a real process: homes reached through
// links keep every folder that holds them, and names that are not text
// travel both ways with their final answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "helper_process.h"
#include "protocol/moved_entry.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using helpertest::runClient;
using helpertest::urlOf;

namespace {

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> operate(const std::string& socket, int64_t kind, const std::vector<std::string>& urls) {
  std::vector<std::string> arguments = {"operate", std::to_string(kind)};
  arguments.insert(arguments.end(), urls.begin(), urls.end());
  auto run = runClient(socket, arguments);
  EXPECT_EQ(run.status, 0) << "the connection was refused or lost";
  return run.lines;
}

constexpr const char* kNeedsRoot = "needs root: the helper's test build serves only a root-owned client";

}  // namespace

// Homes whose path goes through a link: the folders they really lie in are
// refused for every kind, whichever way they are named, and the homes stay
// whole; beside them and below them the helper works as ever.
TEST(LinkedHomes, EveryFolderThatHoldsAHomeEitherWayIsRefused) {
  ASSERT_EQ(::geteuid(), 0u) << kNeedsRoot;
  testsupport::TempDir dir;
  const fs::path t = dir.path() / "t";
  // A link above the home: home t/links/linked, t/links -> t/real.
  dir.writeFile("t/real/linked/notes.txt", "a");
  fs::create_directory_symlink(t / "real", t / "links");
  // A home folder that is a link, relative, as some systems make /home:
  // homes t/home/alice and t/home/bob, t/home -> var/home.
  dir.writeFile("t/var/home/alice/notes.txt", "b");
  dir.writeFile("t/var/home/bob/notes.txt", "c");
  fs::create_directory_symlink("var/home", t / "home");
  // A home that is a link itself: t/users/carol -> t/disk/carol.
  dir.writeFile("t/disk/carol/notes.txt", "d");
  dir.makeDir("t/users");
  fs::create_directory_symlink(t / "disk/carol", t / "users/carol");
  // A link in the requested path: home t/data/dave, t/via -> t/data.
  dir.writeFile("t/data/dave/notes.txt", "e");
  fs::create_directory_symlink(t / "data", t / "via");
  const std::vector<fs::path> homes = {t / "links/linked", t / "home/alice", t / "home/bob", t / "users/carol",
                                       t / "data/dave"};
  {
    std::ofstream list(dir.path() / "homes");
    for (const auto& home : homes) list << home.string() << '\n';
  }

  struct Row {
    const char* name;
    fs::path path;
  };
  const Row refused[] = {
      {"the folder a link above a home leads to", t / "real"},
      {"a home where it really lies", t / "real/linked"},
      {"the link above a home, as named", t / "links"},
      {"the folder a linked home folder leads to", t / "var/home"},
      {"the folder that holds it", t / "var"},
      {"a home in a linked home folder, where it really lies", t / "var/home/alice"},
      {"where a home that is a link leads", t / "disk/carol"},
      {"the folder that holds it", t / "disk"},
      {"a home named through a link in the request", t / "via/dave"},
      {"the folder above every home", t},
  };
  const Row allowed[] = {
      {"beside a home where it really lies", dir.writeFile("t/real/beside.txt", "x")},
      {"below a home where it really lies", dir.writeFile("t/real/linked/cache.tmp", "x")},
      {"beside homes in a linked home folder", dir.writeFile("t/var/home/loose.txt", "x")},
      {"the link in a request, itself: only the link goes", t / "via"},
  };

  // Its exit timer never ends it between the requests of a slow machine.
  auto helper = helpertest::startHelper(dir, helpertest::kPatientHelper);
  ASSERT_TRUE(helper->started());
  std::vector<std::string> urls;
  std::vector<std::string> refusedLines = {"finished\t0"};
  for (const auto& row : refused) {
    urls.push_back(urlOf(row.path));
    refusedLines.push_back("error\t" + urls.back());
  }
  refusedLines.push_back("done");
  for (int64_t kind : {4, 2, 1}) {
    const auto lines = operate(helper->socketPath(), kind, urls);
    EXPECT_EQ(lines, refusedLines) << "kind " << kind;
    for (const auto& row : refused)
      EXPECT_TRUE(fs::exists(fs::symlink_status(row.path))) << row.name << ", kind " << kind;
  }

  for (const auto& row : allowed) {
    const std::string url = urlOf(row.path);
    const auto lines = operate(helper->socketPath(), 1, {url});
    ASSERT_FALSE(lines.empty()) << row.name;
    EXPECT_EQ(lines.front().rfind("processed\t" + url + "\t", 0), 0u) << row.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(row.path))) << row.name;
  }
  for (const auto& home : homes)
    EXPECT_EQ(contentOf(fs::weakly_canonical(home) / "notes.txt").size(), 1u) << home;
}

// Names the file system allows that are not UTF-8 text: a move reports each
// file as it was asked for, ends with its final answer, and every entry of
// that answer names the new path, so that the file can be moved back.
TEST(NamesThatAreNotText, AMoveGetsItsFinalAnswerAndEachFileComesBack) {
  ASSERT_EQ(::geteuid(), 0u) << kNeedsRoot;
  testsupport::TempDir dir;
  const std::string names[] = {"\xFF.so", "caf\xE9 latin1.so", "cut \xE2\x82.so", "100% text \xC3\xA9.so"};
  const fs::path from = dir.path() / "Plugins";
  const fs::path aside = dir.path() / "Plugins Display";
  fs::create_directories(from);
  for (const auto& name : names) std::ofstream(from / name, std::ios::binary) << name;

  // Its exit timer never ends it between the requests of a slow machine.
  auto helper = helpertest::startHelper(dir, helpertest::kPatientHelper);
  ASSERT_TRUE(helper->started());
  for (const auto& [source, target] : {std::pair{from, aside}, std::pair{aside, from}}) {
    SCOPED_TRACE(target.filename().string());
    std::vector<std::string> asked;
    for (const auto& name : names) asked.push_back(urlOf(source / name));
    const auto lines = operate(helper->socketPath(), 4, asked);
    ASSERT_EQ(lines.size(), 2 * std::size(names) + 2) << helper->log();
    for (size_t i = 0; i < std::size(names); ++i)
      EXPECT_EQ(lines[i], "processed\t" + asked[i] + "\t" + std::to_string(names[i].size()));
    EXPECT_EQ(lines[std::size(names)], "finished\t1");
    for (size_t i = 0; i < std::size(names); ++i) {
      const std::string& entry = lines[std::size(names) + 1 + i];
      ASSERT_EQ(entry.rfind("error\t", 0), 0u) << entry;
      EXPECT_EQ(helper::movedPathOf(entry.substr(6)), (target / names[i]).string()) << entry;
      EXPECT_EQ(contentOf(target / names[i]), names[i]);
    }
    EXPECT_EQ(lines.back(), "done");
  }
  EXPECT_TRUE(fs::exists(from / names[0]));
}
