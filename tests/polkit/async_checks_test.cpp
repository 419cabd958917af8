// The product's authority asking the real polkitd without holding a thread
// per check. An authentication agent of the test's own holds the password
// dialogs polkit opens for processes of the user nobody, so that many checks
// wait on polkit at once; the test then ends them as a user would, or takes
// polkit away.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/privilege/helper_install.h"
#include "platform/privilege/polkit_authority.h"
#include "polkit/holding_agent.h"
#include "polkit/private_polkit.h"
#include "protocol/helper_protocol.h"
#include "support/act_as_nobody.h"
#include "support/scoped_env.h"

namespace {

using namespace std::chrono_literals;
using platform::Refusal;
using polkittest::HoldingAgent;

// polkitd on a private bus, answering `result` to the user nobody, and this
// process's system bus set to it while the object lives.
struct PolkitForNobody {
  explicit PolkitForNobody(const std::string& result)
      : polkit(std::make_unique<polkittest::PrivatePolkit>(
            polkittest::rulesAnsweringNobody(helper::kAuthorizationAction, result),
            std::string(helper::kHelperLabel) + ".policy", platform::helper_install::policyText())) {
    env.set("DBUS_SYSTEM_BUS_ADDRESS", polkit->busAddress());
  }
  const std::string& error() const { return polkit->error(); }
  const std::string& address() const { return polkit->busAddress(); }

  std::unique_ptr<polkittest::PrivatePolkit> polkit;
  testsupport::ScopedEnv env;
};

// A process of the user nobody, alive until the object goes: the subject
// polkit is asked about.
class NobodyProcess {
 public:
  NobodyProcess() {
    int ready[2];
    int hold[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(hold, O_CLOEXEC) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Only system calls between fork and exit.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close(ready[0]);
      ::close(hold[1]);
      if (::setgroups(0, nullptr) != 0 || ::setgid(testsupport::kNobody) != 0 ||
          ::setuid(testsupport::kNobody) != 0)
        ::_exit(1);
      (void)!::write(ready[1], "x", 1);
      char byte;
      (void)!::read(hold[0], &byte, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = platform::UniqueFd(hold[1]);
    char byte = 0;
    const bool started = pid > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    pid_ = pid;
    const auto startTime = started ? platform::processStartTime(pid) : std::nullopt;
    if (startTime) process_ = {pid, testsupport::kNobody, testsupport::kNobody, *startTime};
  }
  ~NobodyProcess() {
    hold_.reset();
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  NobodyProcess(const NobodyProcess&) = delete;
  NobodyProcess& operator=(const NobodyProcess&) = delete;

  bool running() const { return process_.pid > 0; }
  const platform::PeerProcess& process() const { return process_; }

 private:
  pid_t pid_ = -1;
  platform::UniqueFd hold_;
  platform::PeerProcess process_;
};

size_t threadsOfThisProcess() {
  size_t count = 0;
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return 0;
  while (const dirent* entry = ::readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(tasks);
  return count;
}

bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return pred();
}

// Every answer each check got.
class Answers {
 public:
  struct Answer {
    bool authorized = false;
    Refusal refusal;
  };

  explicit Answers(size_t checks) : got_(checks) {}

  platform::Authority::Answer to(size_t check) {
    return [this, check](bool authorized, Refusal refusal) {
      std::lock_guard lock(mutex_);
      got_[check].push_back({authorized, std::move(refusal)});
      ++count_;
      changed_.notify_all();
    };
  }
  size_t count() {
    std::lock_guard lock(mutex_);
    return count_;
  }
  bool waitFor(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return count_ >= count; });
  }
  std::vector<Answer> of(size_t check) {
    std::lock_guard lock(mutex_);
    return got_[check];
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<Answer>> got_;
  size_t count_ = 0;
};

// Asks once, asynchronously, and waits for the answer.
Answers::Answer askAsync(platform::Authority& authority, const platform::PeerProcess& subject) {
  auto promise = std::make_shared<std::promise<Answers::Answer>>();
  auto future = promise->get_future();
  authority.authorizeAsync(subject, [promise](bool authorized, Refusal refusal) {
    promise->set_value({authorized, std::move(refusal)});
  });
  if (future.wait_for(120s) != std::future_status::ready) return {false, {Refusal::Kind::unavailable, "no answer"}};
  return future.get();
}

}  // namespace

// Many checks wait on polkit at once, each behind a password dialog: they
// hold one thread between them, not one each, and each gets the answer its
// own dialog's end calls for, once.
TEST(PolkitAsyncChecks, ChecksPolkitHoldsShareOneThreadAndEachGetsItsOwnAnswerOnce) {
  constexpr size_t kChecks = 128;
  PolkitForNobody polkit("AUTH_ADMIN");
  ASSERT_EQ(polkit.error(), "");

  // One subject for each way a dialog ends.
  NobodyProcess subjects[3];
  const HoldingAgent::Ending endings[3] = {HoldingAgent::Ending::authenticated,
                                           HoldingAgent::Ending::wrongPassword, HoldingAgent::Ending::dismissed};
  std::vector<platform::PeerProcess> processes;
  for (const auto& subject : subjects) {
    ASSERT_TRUE(subject.running());
    processes.push_back(subject.process());
  }
  HoldingAgent agent(polkit.address(), processes);
  ASSERT_EQ(agent.error(), "");

  Answers answers(kChecks);
  auto authority = std::make_shared<platform::PolkitAuthority>(helper::kAuthorizationAction);
  std::weak_ptr<platform::Authority> released = authority;
  const size_t before = threadsOfThisProcess();
  for (size_t i = 0; i < kChecks; ++i) authority->authorizeAsync(processes[i % 3], answers.to(i));
  authority.reset();  // each check holds it until answered

  ASSERT_TRUE(agent.waitUntilHolding(kChecks, 120s)) << "polkit opened a dialog for each check";
  const size_t during = threadsOfThisProcess();
  std::cout << kChecks << " checks held by polkit: " << during << " threads in the process, " << before
            << " before they were asked" << std::endl;
  EXPECT_EQ(answers.count(), 0u) << "no check is answered while its dialog is open";
  EXPECT_LE(during, before + 1) << "the checks wait on one thread";

  for (size_t k = 0; k < 3; ++k) agent.end(processes[k].pid, endings[k]);
  ASSERT_TRUE(answers.waitFor(kChecks, 120s)) << answers.count() << " of " << kChecks << " answered";
  // Once every check has let go of the authority no answer can come any more.
  ASSERT_TRUE(waitFor([&] { return released.expired(); }, 60s));
  EXPECT_EQ(agent.failures(), "");

  const Answers::Answer expected[3] = {
      {true, {}},
      {false, {Refusal::Kind::notAuthorized, "not authorized"}},
      {false, {Refusal::Kind::dismissed, "the password prompt was dismissed"}},
  };
  for (size_t i = 0; i < kChecks; ++i) {
    SCOPED_TRACE("check " + std::to_string(i));
    const auto got = answers.of(i);
    ASSERT_EQ(got.size(), 1u);
    const auto& want = expected[i % 3];
    EXPECT_EQ(got[0].authorized, want.authorized);
    if (want.authorized) continue;
    EXPECT_EQ(got[0].refusal.kind, want.refusal.kind);
    EXPECT_EQ(got[0].refusal.reason, want.refusal.reason);
  }
}

// The rules' own answers, with no agent to ask for a password, read the same
// whichever way the authority is asked.
TEST(PolkitAsyncChecks, TheRulesAnswersKeepTheirKindsAndReasonsWhenAskedWithoutWaiting) {
  const struct Case {
    const char* result;
    bool authorized;
    Refusal::Kind kind;
    const char* reason;
  } cases[] = {
      {"YES", true, Refusal::Kind::unavailable, ""},
      {"NO", false, Refusal::Kind::notAuthorized, "not authorized"},
      {"AUTH_ADMIN", false, Refusal::Kind::noAgent, "authentication required, and no authentication agent to ask"},
  };
  NobodyProcess subject;
  ASSERT_TRUE(subject.running());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    PolkitForNobody polkit(c.result);
    ASSERT_EQ(polkit.error(), "");
    auto authority = std::make_shared<platform::PolkitAuthority>(helper::kAuthorizationAction, 60s);

    const auto async = askAsync(*authority, subject.process());
    Refusal refusal;
    const bool sync = authority->authorize(subject.process(), refusal);
    EXPECT_EQ(async.authorized, c.authorized) << async.refusal.reason;
    EXPECT_EQ(sync, c.authorized) << refusal.reason;
    if (c.authorized) continue;
    EXPECT_EQ(async.refusal.kind, c.kind);
    EXPECT_EQ(async.refusal.reason, c.reason);
    EXPECT_EQ(refusal.kind, c.kind);
    EXPECT_EQ(refusal.reason, c.reason);
  }
}

// A check polkit holds past the authority's timeout is answered unavailable
// and taken back, which closes its dialog; every check waiting when polkit
// and its bus go away is answered unavailable, each once, and so is a check
// asked afterwards.
TEST(PolkitAsyncChecks, ChecksEndUnavailableAtTheirTimeoutOrWhenTheBusGoesAway) {
  constexpr size_t kChecks = 16;
  PolkitForNobody polkit("AUTH_ADMIN");
  ASSERT_EQ(polkit.error(), "");
  NobodyProcess subject;
  ASSERT_TRUE(subject.running());
  HoldingAgent agent(polkit.address(), {subject.process()});
  ASSERT_EQ(agent.error(), "");

  auto brief = std::make_shared<platform::PolkitAuthority>(helper::kAuthorizationAction, 1s);
  const auto timedOut = askAsync(*brief, subject.process());
  EXPECT_FALSE(timedOut.authorized);
  EXPECT_EQ(timedOut.refusal.kind, Refusal::Kind::unavailable);
  EXPECT_EQ(timedOut.refusal.reason.rfind("polkit: ", 0), 0u) << timedOut.refusal.reason;
  EXPECT_TRUE(agent.waitUntilHolding(0, 60s)) << "the dialog of the check that timed out was closed";

  Answers answers(kChecks);
  auto authority = std::make_shared<platform::PolkitAuthority>(helper::kAuthorizationAction);
  for (size_t i = 0; i < kChecks; ++i) authority->authorizeAsync(subject.process(), answers.to(i));
  ASSERT_TRUE(agent.waitUntilHolding(kChecks, 120s));
  EXPECT_EQ(answers.count(), 0u);

  polkit.polkit.reset();  // polkitd and its bus end
  ASSERT_TRUE(answers.waitFor(kChecks, 120s)) << answers.count() << " of " << kChecks << " answered";
  const auto afterwards = askAsync(*authority, subject.process());
  std::weak_ptr<platform::Authority> released = authority;
  authority.reset();
  ASSERT_TRUE(waitFor([&] { return released.expired(); }, 60s));
  for (size_t i = 0; i < kChecks; ++i) {
    SCOPED_TRACE("check " + std::to_string(i));
    const auto got = answers.of(i);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].authorized);
    EXPECT_EQ(got[0].refusal.kind, Refusal::Kind::unavailable) << got[0].refusal.reason;
  }
  EXPECT_FALSE(afterwards.authorized);
  EXPECT_EQ(afterwards.refusal.kind, Refusal::Kind::unavailable);
  EXPECT_EQ(afterwards.refusal.reason.rfind("system bus unavailable: ", 0), 0u) << afterwards.refusal.reason;
}
