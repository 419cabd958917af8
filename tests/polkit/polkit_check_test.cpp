// The helper's polkit check against the real polkitd. The helper runs in
// this process with the product's authority, on a socket in a temporary
// folder; its test client, run as the user nobody, asks it to delete a file.
// A rules file answers yes, no or auth_admin for nobody, and there is no
// authentication agent anywhere: yes deletes the file, no and auth_admin
// leave it and reach the client as the refusal's reason.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cleaning/install_error.h"
#include "helper/helper.h"
#include "platform/core/dispatch.h"
#include "platform/fs/url.h"
#include "platform/ipc/ipc_listener.h"
#include "platform/ipc/socket_activation.h"
#include "platform/privilege/helper_install.h"
#include "platform/privilege/polkit_authority.h"
#include "polkit/private_polkit.h"
#include "protocol/helper_protocol.h"
#include "support/act_as_nobody.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cleaning::HelperFailure;

std::string infoPlistServing(const std::string& client) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.Vorstane.Sweepora.HelperTool</string>
<key>CFBundleVersion</key><string>1.0</string>
<key>SMAuthorizedClients</key><array><string>)" + client + R"(</string></array>
</dict></plist>)";
}

struct ClientRun {
  int status = -1;
  std::vector<std::string> lines;
};

// Runs `argv` as nobody and collects its output, running the main queue
// (the helper's) meanwhile.
ClientRun runAsNobody(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const auto& s : argv) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  char path[] = "PATH=/usr/bin:/bin";
  char* env[] = {path, nullptr};
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    if (::setgroups(0, nullptr) != 0 || ::setgid(testsupport::kNobody) != 0 || ::setuid(testsupport::kNobody) != 0)
      ::_exit(126);
    ::execve(pointers[0], pointers.data(), env);
    ::_exit(127);
  }
  ::close(out[1]);
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  std::string output;
  ClientRun run;
  bool ended = false;
  platform::dispatch::runMainUntil(
      [&] {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(out[0], buffer, sizeof(buffer))) > 0) output.append(buffer, static_cast<size_t>(n));
        if (!ended && ::waitpid(pid, &run.status, WNOHANG) == pid) ended = true;
        return ended && n == 0;
      },
      90s);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &run.status, 0);
  }
  ::close(out[0]);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

TEST(PolkitCheck, TheRulesDecideEachRequestAndARefusalCarriesItsReason) {
  const struct Case {
    const char* result;  // what the rules file answers for nobody
    bool deleted;
    std::optional<HelperFailure> refusal;
    const char* message;  // what the pages show
  } cases[] = {
      {"YES", true, std::nullopt, ""},
      {"NO", false, HelperFailure::notAuthorized,
       "Administrator rights were not granted: the password was refused, or this user may not do this."},
      // No agent runs to ask for the password.
      {"AUTH_ADMIN", false, HelperFailure::noAgent,
       "Administrator rights are needed, but no authentication agent is running to ask for the password."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    polkittest::PrivatePolkit polkit(polkittest::rulesAnsweringNobody(helper::kAuthorizationAction, c.result), std::string(helper::kHelperLabel) + ".policy",
                                     platform::helper_install::policyText());
    ASSERT_EQ(polkit.error(), "");
    testsupport::ScopedEnv env;
    env.set("DBUS_SYSTEM_BUS_ADDRESS", polkit.busAddress());

    // The helper serves only a root-owned client that nobody may change.
    const fs::path client = polkit.dir().path() / "client";
    fs::copy_file(SWEEPORA_HELPER_TEST_CLIENT, client);
    fs::permissions(client, fs::perms(0755));
    helper::HelperSettings settings{infoPlistServing(client.string())};
    settings.timeoutInterval = 1h;  // the process is the test's
    auto tool = std::make_shared<helper::Helper>(
        platform::UniqueFd(), settings,
        std::make_shared<platform::PolkitAuthority>(helper::kAuthorizationAction, 60s), nullptr);
    const std::string socket = (polkit.dir().path() / "helper.socket").string();
    std::string error;
    platform::UniqueFd listening = platform::bindListeningSocket(socket, &error);
    ASSERT_TRUE(listening.valid()) << error;
    auto listener = platform::ipc::Listener::create(
        std::move(listening), [tool](const auto& connection) { return tool->shouldAcceptNewConnection(connection); });
    listener->resume();

    const fs::path victim = polkit.dir().writeFile("victim", "x");
    const std::string url = platform::Url::fileURLWithPath(victim.string(), false).absoluteString();
    ClientRun run = runAsNobody({client.string(), socket, "operate", "1", url});
    listener->invalidate();
    platform::dispatch::runMainUntil([] { return false; }, 200ms);  // the request's last main-queue step

    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), c.refusal ? 2 : 0) << "the client's connection ends after a refusal";
    EXPECT_EQ(fs::exists(victim), !c.deleted);
    if (!c.refusal) {
      EXPECT_EQ(run.lines, (std::vector<std::string>{"processed\t" + url + "\t1", "finished\t1", "done"}));
      continue;
    }
    // The refusal's code, then nothing more: a refused call ends its connection.
    ASSERT_EQ(run.lines.size(), 2u) << testing::PrintToString(run.lines);
    ASSERT_TRUE(run.lines[0].starts_with("install-fail\t")) << run.lines[0];
    EXPECT_EQ(run.lines[1], "closed");
    const std::string code = run.lines[0].substr(run.lines[0].find('\t') + 1);
    EXPECT_EQ(cleaning::helperFailureOf(code), *c.refusal) << code;
    EXPECT_STREQ(cleaning::helperFailureText(cleaning::helperFailureOf(code)), c.message);
  }
}

}  // namespace
