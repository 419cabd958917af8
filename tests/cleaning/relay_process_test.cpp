// The relay as a real process of an ordinary user.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "cleaning_support.h"
#include "protocol/relay_protocol.h"
#include "support/act_as_nobody.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The relay is the one client the root helper serves: no other process of
// its user may trace it or read its memory. The kernel shows that by giving
// the /proc files of a process that may not be dumped to root (its /proc
// folder still shows whose process it is).
TEST(RelayProcess, OtherProcessesOfItsUserCannotTraceIt) {
  ASSERT_EQ(geteuid(), 0u) << "needs root to start the relay as another user";
  testsupport::TempDir tmp;
  const fs::path run = tmp.makeDir("run");
  ASSERT_EQ(::chown(run.c_str(), testsupport::kNobody, testsupport::kNobody), 0);
  fs::permissions(tmp.path(), fs::perms(0755));
  fs::permissions(run, fs::perms(0700));

  // Prepared before fork: the child only switches user and execs.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "XDG_RUNTIME_DIR=", 16) != 0) environment.emplace_back(*entry);
  environment.push_back("XDG_RUNTIME_DIR=" + run.string());
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = SWEEPORA_RELAY_TEST_BUILD_PATH;
  char* argv[] = {program.data(), nullptr};

  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(testsupport::kNobody, testsupport::kNobody, testsupport::kNobody) != 0 ||
        ::setresuid(testsupport::kNobody, testsupport::kNobody, testsupport::kNobody) != 0)
      ::_exit(126);
    ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  const fs::path socket = run / relay::kServiceName;
  for (int i = 0; i < 1000 && !fs::exists(socket); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(fs::exists(socket)) << "the relay listens once it has started";

  struct stat folder{};
  EXPECT_EQ(::stat(("/proc/" + std::to_string(pid)).c_str(), &folder), 0);
  EXPECT_EQ(folder.st_uid, testsupport::kNobody);
  struct stat status{};
  EXPECT_EQ(::stat(("/proc/" + std::to_string(pid) + "/status").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u) << "a dumpable process's /proc files belong to its own user";

  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace
