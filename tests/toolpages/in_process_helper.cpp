#include "in_process_helper.h"

#include <memory>

#include "helper/helper.h"
#include "platform/core/unique_fd.h"
#include "support/helper_info_plist.h"

namespace toolpagestest {
namespace {

// The helper's reports for one request, handed to the scripted connection.
class Forward final : public helper::DeleteFilesProgressProtocol {
 public:
  Forward(testsupport::ScriptedRelay& relay, uint64_t id) : relay_(relay), id_(id) {}
  void installFailWithError(const std::string& error) override { relay_.installFail(id_, error); }
  void processedWithUrl(const std::string& url, int64_t size) override { relay_.processed(id_, url, size); }
  void finishedWithResult(bool result, const std::vector<std::string>& errorFiles) override {
    relay_.finished(id_, result, errorFiles);
  }

 private:
  testsupport::ScriptedRelay& relay_;
  uint64_t id_;
};

}  // namespace

testsupport::ScriptedRelay::Script helperInProcess() {
  auto tool = std::make_shared<helper::Helper>(platform::UniqueFd(),
                                               helper::HelperSettings{testsupport::kHelperInfoPlist}, nullptr, nullptr);
  return [tool](const testsupport::ScriptedRelay::Request& request, testsupport::ScriptedRelay& relay) {
    Forward forward(relay, request.id);
    tool->operationFiles(request.urls, &forward, request.kind);
  };
}

}  // namespace toolpagestest
