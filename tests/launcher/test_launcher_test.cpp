// The launcher every test program runs under: a program that ends before
// its tests have finished fails, whatever its exit status, and the launcher
// leaves nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Ending {
  int status = -1;
  std::string errors;
};

// The subject under the launcher, with LAUNCHER_SUBJECT=`mode`, its
// temporary files in `tmp`.
Ending launch(const std::string& mode, const fs::path& tmp) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "TMPDIR=", 7) != 0) environment.emplace_back(*entry);
  environment.push_back("LAUNCHER_SUBJECT=" + mode);
  environment.push_back("TMPDIR=" + tmp.string());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string launcher = SWEEPORA_TEST_LAUNCHER;
  std::string subject = SWEEPORA_LAUNCHER_SUBJECT;
  char* argv[] = {launcher.data(), subject.data(), nullptr};

  const std::string errorsPath = (tmp.parent_path() / "errors").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  Ending run;
  if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(errorsPath);
  run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace

TEST(TestLauncher, FailsAProgramThatEndsBeforeItsTestsFinish) {
  constexpr const char* kEarly = "ended before its tests finished";
  struct Case {
    const char* mode;
    bool passes;
    bool early;
  } cases[] = {
      {"whole", true, false},    {"failing", false, false}, {"mid-test", false, true},
      {"before", false, true},   {"signal", false, true},
  };
  testsupport::TempDir dir;
  const fs::path tmp = dir.makeDir("tmp");
  for (const auto& c : cases) {
    const Ending run = launch(c.mode, tmp);
    EXPECT_EQ(run.status == 0, c.passes) << c.mode << ": status " << run.status;
    EXPECT_EQ(run.errors.find(kEarly) != std::string::npos, c.early) << c.mode << ": " << run.errors;
    EXPECT_TRUE(fs::is_empty(tmp)) << c.mode << ": the launcher left its marker behind";
  }
}
