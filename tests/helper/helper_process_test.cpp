// The test build of the helper as a real process on a socket in a temporary
// folder, talked to by the test client it is authorised to serve.
#include "helper_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "platform/fs/url.h"
#include "platform/ipc/ipc_connection.h"
#include "protocol/helper_protocol.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using helpertest::ClientProcess;
using helpertest::ClientRun;
using helpertest::HelperProcess;
using helpertest::runClient;
using helpertest::RunningHelper;
using helpertest::urlOf;
using helpertest::waitFor;
using namespace std::chrono_literals;

namespace {

// The test build's exit timer.
constexpr auto kExitInterval = std::chrono::milliseconds(SWEEPORA_HELPER_TEST_EXIT_MS);

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a tree holds: every entry with its type and content.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    auto status = entry.symlink_status();
    std::string value = std::to_string(static_cast<int>(status.type()));
    if (status.type() == fs::file_type::regular) value += ":" + contentOf(entry.path());
    entries[entry.path().string()] = value;
  }
  return entries;
}

std::vector<std::string> operate(const std::string& socket, int64_t kind, const std::vector<std::string>& urls) {
  std::vector<std::string> arguments = {"operate", std::to_string(kind)};
  arguments.insert(arguments.end(), urls.begin(), urls.end());
  ClientRun run = runClient(socket, arguments);
  EXPECT_EQ(run.status, 0);
  return run.lines;
}

class HelperTool : public RunningHelper {};
// The helper with the test build's short exit timer.
class HelperExit : public RunningHelper {
 protected:
  std::vector<std::string> helperEnvironment() const override { return {}; }
};

}  // namespace

TEST_F(HelperTool, AnswersItsVersionAndEndpoint) {
  EXPECT_EQ(runClient(socket(), {"version", "endpoint"}).lines,
            (std::vector<std::string>{"version\t1.0", "endpoint\t" + socket()}));
  EXPECT_NE(helper_->log().find("Yes it is in\n"), std::string::npos);
}

TEST_F(HelperTool, RefusesAnyOtherExecutable) {
  // This test program is not the authorised client.
  std::string error;
  auto connection = platform::ipc::Connection::connect(socket(), &error);
  ASSERT_TRUE(connection) << error;
  connection->setRemoteInterface(helper::helperProtocolInterface());
  connection->resume();
  EXPECT_FALSE(connection->remoteObjectProxy()->callSync(helper::selector::kGetVersion, {}, 30s));
  EXPECT_NE(helper_->log().find("refused connection: pid " + std::to_string(::getpid()) + " runs "), std::string::npos)
      << helper_->log();
  // The helper carries on for its client.
  EXPECT_EQ(runClient(socket(), {"version"}).lines, std::vector<std::string>{"version\t1.0"});
}

TEST_F(HelperTool, DeletesShredsAndMovesWithAReportPerFileAndOneResult) {
  auto file = dir_.writeFile("work/delete/file.txt", "12345");
  dir_.writeFile("work/delete/folder/inner.txt", "x");
  auto secret = dir_.writeFile("work/shred/secret", std::string(5000, 'S'));
  platform::UniqueFd before(::open(secret.c_str(), O_RDONLY | O_CLOEXEC));
  auto extension = dir_.writeFile("work/Extensions/Foo.kext/Info", "12");

  const std::string fileUrl = urlOf(file);
  const std::string folderUrl = urlOf(dir_.path() / "work/delete/folder") + "/";
  const std::string missing = urlOf(dir_.path() / "work/delete/missing");
  EXPECT_EQ(operate(socket(), 1, {fileUrl, missing, folderUrl}),
            (std::vector<std::string>{"processed\t" + fileUrl + "\t5", "processed\t" + folderUrl + "\t0", "finished\t0",
                                      "error\t" + missing, "done"}));
  EXPECT_FALSE(fs::exists(dir_.path() / "work/delete/folder"));

  EXPECT_EQ(operate(socket(), 2, {urlOf(secret)}),
            (std::vector<std::string>{"processed\t" + urlOf(secret) + "\t5000", "finished\t1", "done"}));
  EXPECT_FALSE(fs::exists(secret));
  char buffer[5000];
  ASSERT_EQ(::pread(before.get(), buffer, sizeof(buffer), 0), 5000);
  EXPECT_NE(std::string(buffer, sizeof(buffer)), std::string(5000, 'S')) << "the old content was overwritten";
  EXPECT_NE(helper_->output().find("- - - - -\npass_count: 1\n"), std::string::npos);

  const fs::path moved = dir_.path() / "work/Extensions Display/Foo.kext";
  EXPECT_EQ(operate(socket(), 4, {urlOf(extension.parent_path())}),
            (std::vector<std::string>{"processed\t" + urlOf(extension.parent_path()) + "\t0", "finished\t1",
                                      "error\t" + moved.string(), "done"}));
  EXPECT_TRUE(fs::exists(moved / "Info"));

  // Without a progress object the work is the same.
  auto last = dir_.writeFile("work/delete/last", "x");
  EXPECT_EQ(runClient(socket(), {"operate-silent", "1", urlOf(last)}).lines, std::vector<std::string>{"done"});
  EXPECT_FALSE(fs::exists(last));
}

TEST_F(HelperTool, RefusedEntriesChangeNothingOutsideTheirTree) {
  testsupport::TempDir outside;
  outside.writeFile("victim", "keep me");
  outside.writeFile("folder/file", "keep me too");
  fs::create_directory_symlink(outside.path(), dir_.path() / "linked");
  dir_.makeDir("x/y");
  ASSERT_EQ(::mkfifo((dir_.path() / "fifo").c_str(), 0600), 0);
  bool haveDevice = ::mknod((dir_.path() / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  auto kept = dir_.writeFile("kept", "x");
  const auto before = snapshot(outside.path());

  const std::vector<std::string> escapes = {
      urlOf(dir_.path() / "linked/victim"),
      urlOf(dir_.path() / "linked/folder"),
      urlOf(dir_.path() / "x/y") + "/%2e%2e/%2e%2e/%2e%2e/" + outside.path().filename().string() + "/victim",
      urlOf(outside.path() / "victim") + "%00",
      "file:///",
  };
  std::vector<std::string> allRefused = {"finished\t0"};
  for (const auto& url : escapes) allRefused.push_back("error\t" + url);
  allRefused.push_back("done");
  for (int64_t kind : {1, 2, 4}) EXPECT_EQ(operate(socket(), kind, escapes), allRefused) << "kind " << kind;
  std::vector<std::string> special = {urlOf(dir_.path() / "fifo")};
  if (haveDevice) special.push_back(urlOf(dir_.path() / "device"));
  auto lines = operate(socket(), 2, special);
  EXPECT_EQ(lines.size(), special.size() + 2) << "no file is reported as shredded";
  EXPECT_TRUE(fs::is_fifo(dir_.path() / "fifo"));

  EXPECT_EQ(operate(socket(), 3, {urlOf(kept), "file:///"}),
            (std::vector<std::string>{"finished\t0", "error\t" + urlOf(kept), "error\tfile:///", "done"}));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_EQ(snapshot(outside.path()), before);
}

// Answered with the refusal's code, and nothing more is taken from that
// connection.
TEST_F(HelperTool, ARefusedRequestEndsWithTheRefusalsCodeAndClosesItsConnection) {
  auto file = dir_.writeFile("file", "x");
  dir_.writeFile("authority-deny");
  EXPECT_EQ(runClient(socket(), {"operate", "1", urlOf(file), "file:///whatever"}).lines,
            (std::vector<std::string>{"install-fail\t1020", "closed"}));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_NE(helper_->log().find("refused request of pid "), std::string::npos);
}

// uninstall and exitWithCode: change what every client relies on: the
// authority is asked first, and a refusal leaves everything as it was and
// ends the connection that asked.
TEST_F(HelperTool, UninstallAndExitAskTheAuthorityFirst) {
  const fs::path units = dir_.path() / "system/etc/systemd/system";
  const std::vector<fs::path> installed = {
      units / "com.Vorstane.Sweepora.HelperTool.socket", units / "com.Vorstane.Sweepora.HelperTool.service",
      dir_.path() / "system/Library/PrivilegedHelperTools/com.Vorstane.Sweepora.HelperTool"};
  for (const auto& path : installed) dir_.writeFile(fs::relative(path, dir_.path()).string(), "x");
  auto deny = dir_.writeFile("authority-deny");

  EXPECT_EQ(runClient(socket(), {"uninstall"}).lines, std::vector<std::string>{"closed"});
  EXPECT_EQ(runClient(socket(), {"exit", "3"}).lines, std::vector<std::string>{"closed"});
  EXPECT_TRUE(helper_->running()) << "closed, not ended";
  for (const auto& path : installed) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_FALSE(fs::exists(dir_.path() / "service-manager")) << "the service manager was never asked";
  EXPECT_NE(helper_->log().find("refused uninstall of pid "), std::string::npos) << helper_->log();
  EXPECT_NE(helper_->log().find("refused exit of pid "), std::string::npos);
  EXPECT_EQ(helper_->log().find("exit with code"), std::string::npos);

  fs::remove(deny);
  EXPECT_EQ(runClient(socket(), {"uninstall"}).lines, std::vector<std::string>{"uninstalled"});
  for (const auto& path : installed) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_EQ(contentOf(dir_.path() / "service-manager"), "disable com.Vorstane.Sweepora.HelperTool.socket\nreload\n");
}

// The authority that lets the tests through lives with the tests alone: the
// installed helper neither links it nor carries its steering file names.
TEST(HelperBuilds, OnlyTheTestBuildCarriesTheTestAuthority) {
  for (const char* marker : {"TestBuildAuthority", "authority-deny", "RecordingServiceManager"}) {
    EXPECT_EQ(contentOf(SWEEPORA_HELPER_TOOL).find(marker), std::string::npos) << marker;
    EXPECT_NE(contentOf(SWEEPORA_HELPER_TEST_TOOL).find(marker), std::string::npos) << marker;
  }
}

TEST_F(HelperTool, ExitsWithTheCodeItIsGiven) {
  EXPECT_EQ(runClient(socket(), {"exit", "3"}).lines, std::vector<std::string>{"closed"});
  EXPECT_EQ(helper_->waitExit(30s), 3);
  EXPECT_NE(helper_->log().find("exit with code 3\n"), std::string::npos);
}

TEST_F(HelperExit, ExitsAfterItsIntervalWithoutARequest) {
  EXPECT_EQ(helper_->waitExit(kExitInterval * 10), 0);
  EXPECT_NE(helper_->log().find("timeout when wating for the new request\nexit with code 0\n"), std::string::npos)
      << helper_->log();
}

TEST_F(HelperExit, ARequestInHandPostponesTheExitUntilItEnds) {
  auto file = dir_.writeFile("file", "x");
  auto hold = dir_.writeFile("authority-hold");
  ClientProcess client(socket(), {"operate", "1", urlOf(file)});
  ASSERT_TRUE(waitFor([&] { return fs::exists(dir_.path() / "authority-waiting"); }, 30s));
  std::this_thread::sleep_for(kExitInterval + 1s);
  EXPECT_TRUE(helper_->running()) << "a request in hand is never cut off";

  fs::remove(hold);
  auto run = client.wait();
  EXPECT_EQ(run.lines, (std::vector<std::string>{"processed\t" + urlOf(file) + "\t1", "finished\t1", "done"}));
  EXPECT_EQ(helper_->waitExit(kExitInterval * 10), 0);
  EXPECT_NE(helper_->log().find("timeout when wating for the new request\nexit with code 0\n"), std::string::npos);
}

// A move whose request just fits the largest message: every new path is a
// little longer than the URL string that asked for it, so its final list does
// not fit one message. It still ends the request, whole and in order.
TEST(HelperMoves, AMoveNearTheLargestMessageGetsItsWholeFinalList) {
  ASSERT_EQ(::geteuid(), 0u) << "needs root";
  testsupport::TempDir dir;
  // Deep folders of long names keep the files few.
  fs::path folder = dir.path();
  for (char letter = 'a'; letter < 'o'; ++letter) folder /= std::string(250, letter);
  const fs::path from = folder / "Plugins";
  const fs::path to = folder / "Plugins Display";
  fs::create_directories(from);
  constexpr size_t kLimit = platform::ipc::Connection::kDefaultMaxMessageSize;
  // What the request's message holds besides its list, and what each entry adds.
  constexpr size_t kRequestOverhead = 86;
  constexpr size_t kEntryOverhead = 5;

  std::vector<std::string> urls;
  std::vector<std::string> moved;
  for (size_t body = kRequestOverhead;;) {
    const std::string name = std::string(200, 'p') + "-" + std::to_string(urls.size());
    const std::string url = urlOf(from / name);
    if (body + url.size() + kEntryOverhead > kLimit) break;
    body += url.size() + kEntryOverhead;
    std::ofstream(from / name).put('x');
    urls.push_back(url);
    moved.push_back((to / name).string());
  }
  auto request =
      platform::ipc::encodeFrame({platform::ipc::MessageKind::OneWay,
                                  1,
                                  0,
                                  helper::selector::kOperationFiles,
                                  {platform::ipc::Value::strings(urls), platform::ipc::Value::objectId(1), int64_t{4}}},
                                 kLimit, [](const auto&) { return 1; });
  ASSERT_TRUE(request) << "the request fits one message";
  auto final = platform::ipc::encodeFrame({platform::ipc::MessageKind::OneWay,
                                           2,
                                           1,
                                           helper::selector::kFinished,
                                           {true, platform::ipc::Value::strings(moved)}},
                                          kLimit * 2, nullptr);
  ASSERT_GT(final->size() - platform::ipc::kFrameHeaderSize, kLimit) << "its final list does not";

  const fs::path list = dir.path() / "move.list";
  {
    std::ofstream out(list);
    for (const auto& url : urls) out << url << '\n';
  }
  const fs::path result = dir.path() / "move.result";
  // Started once the files are there, as its exit timer runs from its start.
  auto helper = helpertest::startHelper(dir, helpertest::kPatientHelper);
  auto run = runClient(helper->socketPath(), {"operate-list", "4", list.string(), result.string()});
  const std::string count = std::to_string(urls.size());
  EXPECT_EQ(run.lines, (std::vector<std::string>{"processed\t" + count, "finished\t1\t" + count, "done"}))
      << helper->log().substr(0, 3000);
  std::vector<std::string> received;
  std::ifstream in(result);
  for (std::string line; std::getline(in, line);) received.push_back(line);
  EXPECT_EQ(received, moved);
  EXPECT_TRUE(fs::is_empty(from));
}
