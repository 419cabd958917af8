// The application's side of the installed chain, run by the install test
// from the installed bin folder beside the window, as an unprivileged user:
// it finds the bundle and the relay the way the window does (beside its own
// executable), shreds one file through the Shredder's service, then cleans
// another through a module clean, both of which only root may remove. It
// prints what each receiver heard, one line per event:
//
//   shred processed <url> | shred finished <true|false> <failed count> | shred install failure <code> <reason>
//   clean done <true|false> <number removed> | clean install error <reason>
//
// where <reason> is the message the user reads, its lines joined by " | ".
//
// and exits 0 when both ended, 1 when one did not within two minutes.
//
//   chain_client <file to shred> <file to clean>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cleaning/install_error.h"
#include "cleaning/module_clean_service.h"
#include "cleaning/shred_service.h"
#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/fs/url.h"

namespace {

namespace dispatch = platform::dispatch;
using namespace std::chrono_literals;

constexpr int64_t kModule = 2;

// Hears one clean or shred. Shred callbacks come on the connection's queue,
// the clean's ending on the main queue.
class Receiver final : public cleaning::CleanProtocol {
 public:
  explicit Receiver(std::string what) : what_(std::move(what)) {}

  void installFail(const std::string& error) override {
    say("install failure " + error + " " + cleaning::helperFailureMessage(error));
    end();
  }
  void processed(const std::string& url, int64_t) override { say("processed " + url); }
  void finished(bool result, const std::vector<std::string>& errorFiles) override {
    say(std::string("finished ") + (result ? "true " : "false ") + std::to_string(errorFiles.size()));
    end();
  }
  void progress(const std::string&, int64_t) override {}
  void showPercent(float) override {}
  void done(bool result, const std::vector<std::string>&, int64_t number, int64_t) override {
    say(std::string("done ") + (result ? "true " : "false ") + std::to_string(number));
    end();
  }
  void installErrorAndDeleteFile(const std::string& message, int64_t, int64_t) override {
    say("install error " + message);
    end();
  }

  bool ended() {
    std::lock_guard lock(mutex_);
    return ended_;
  }

 private:
  void say(std::string line) {
    for (auto at = line.find('\n'); at != std::string::npos; at = line.find('\n', at)) line.replace(at, 1, " | ");
    std::lock_guard lock(mutex_);
    std::printf("%s %s\n", what_.c_str(), line.c_str());
    std::fflush(stdout);
  }
  void end() {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }

  const std::string what_;
  std::mutex mutex_;
  bool ended_ = false;
};

bool shred(const std::string& path) {
  auto [added, message] = cleaning::ShredService::addFileOrDict(path);
  if (!added) {
    std::printf("shred refused %s\n", message.c_str());
    return false;
  }
  auto receiver = std::make_shared<Receiver>("shred");
  cleaning::ShredService::shred(receiver);
  return dispatch::runMainUntil([&] { return receiver->ended(); }, 120s);
}

bool clean(const std::string& path) {
  auto file = model::FolderInfo::make(
      {.name = path.substr(path.rfind('/') + 1), .size = 1, .url = platform::Url::fileURLWithPath(path), .checked = 1});
  file->findex = 0;
  model::Category category;
  category.state = 1;
  category.size = 1;
  category.files = {file};
  std::vector<model::Module> modules(kModule + 1);
  modules[kModule].categories = std::vector<model::Category>{category};
  model::AppModuleService::setAppModulesForTesting(std::move(modules));
  auto receiver = std::make_shared<Receiver>("clean");
  cleaning::ModuleCleanService::cleanModule(kModule, receiver);
  return dispatch::runMainUntil([&] { return receiver->ended(); }, 120s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  dispatch::drainMain();  // this thread is the main queue's
  const bool shredEnded = shred(argv[1]);
  const bool cleanEnded = clean(argv[2]);
  std::fflush(nullptr);
  // Worker threads may still hold the client's objects.
  _exit(shredEnded && cleanEnded ? 0 : 1);
}
