// The application's side of the end-to-end run, as its own process so that
// the test can start it as an unprivileged user: asks the helper, through the
// relay it names, to delete one file, and exits 0 when it heard exactly one
// processed report for that file and one successful final result.
//
//   relay_e2e_client <relay executable> <file URL string>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "cleaning/folder_info_helper_tool.h"
#include "cleaning/xpc_util.h"
#include "platform/resources/bundle.h"

namespace {

class Receiver final : public cleaning::DeleteFilesProgressProtocol {
 public:
  void installFail(const std::string& error) override {
    std::lock_guard lock(mutex_);
    installFails.push_back(error);
    ended_.notify_all();
  }
  void processed(const std::string& url, int64_t) override {
    std::lock_guard lock(mutex_);
    processedUrls.push_back(url);
  }
  void finished(bool result, const std::vector<std::string>& errorFiles) override {
    std::lock_guard lock(mutex_);
    finishes.emplace_back(result, errorFiles);
    ended_.notify_all();
  }
  bool waitForEnd() {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, std::chrono::seconds(30), [this] { return !finishes.empty() || !installFails.empty(); });
  }

  std::mutex mutex_;
  std::condition_variable ended_;
  std::vector<std::string> processedUrls;
  std::vector<std::pair<bool, std::vector<std::string>>> finishes;
  std::vector<std::string> installFails;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  const std::string relay = argv[1];
  const std::string url = argv[2];
  platform::Bundle::setMainResourcePathForTesting(SWEEPORA_SOURCE_DIR "/resources");
  cleaning::XPCUtil::main().setConnectorForTesting(cleaning::relayServiceConnector(relay));

  auto receiver = std::make_shared<Receiver>();
  cleaning::FolderInfoHelperTool::helpterToolDeleteFiles({url}, receiver);
  bool ended = receiver->waitForEnd();
  // Anything that would follow the final result arrives by now.
  usleep(200 * 1000);

  std::lock_guard lock(receiver->mutex_);
  std::printf("uid %d, ended %d, processed %zu, finished %zu, install failures %zu\n", static_cast<int>(getuid()),
              ended, receiver->processedUrls.size(), receiver->finishes.size(), receiver->installFails.size());
  for (const auto& error : receiver->installFails) std::printf("install failure %s\n", error.c_str());
  for (const auto& [result, errors] : receiver->finishes)
    std::printf("finished %s with %zu failed\n", result ? "true" : "false", errors.size());
  bool ok = ended && receiver->processedUrls == std::vector<std::string>{url} && receiver->finishes.size() == 1 &&
            receiver->finishes[0].first && receiver->finishes[0].second.empty() && receiver->installFails.empty();
  std::fflush(nullptr);
  _exit(ok ? 0 : 1);
}
