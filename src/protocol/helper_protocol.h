#pragma once
// What crosses the helper tool's connection: the interface it exports
// (HelperProtocol), the progress interface it calls back through
// (DeleteFilesProgressProtocol) and the operation kinds. Header-only, so that
// the relay that talks to the helper speaks from the same description.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ipc/ipc_interface.h"

namespace helper {

inline constexpr char kHelperLabel[] = "com.Vorstane.Sweepora.HelperTool";
// The polkit action a request must be authorised for (auth_admin_keep).
inline constexpr char kAuthorizationAction[] = "com.vorstane.sweepora.helpertool";

namespace selector {
inline constexpr char kConnectWithEndpoint[] = "connectWithEndpointReply:";
inline constexpr char kGetVersion[] = "getVersionWithReply:";
inline constexpr char kUninstall[] = "uninstall";
inline constexpr char kExitWithCode[] = "exitWithCode:";
inline constexpr char kOperationFiles[] = "operationFilesWithUrls:progress:kind:";
inline constexpr char kInstallFail[] = "installFailWithError:";
inline constexpr char kProcessed[] = "processedWithUrl:size:";
inline constexpr char kFinished[] = "finishedWithResult:errorFiles:";
// The front of a final result's list too large for one message; see
// final_result.h.
inline constexpr char kFinishedPart[] = "finishedPartWithErrorFiles:";
}  // namespace selector

// The kind a file list carries.
enum class OperaKind : int64_t { deleteFiles = 1, shredder = 2, move = 4 };

inline std::optional<OperaKind> operaKindFromRaw(int64_t raw) {
  switch (raw) {
    case 1: return OperaKind::deleteFiles;
    case 2: return OperaKind::shredder;
    case 4: return OperaKind::move;
    default: return std::nullopt;
  }
}

// The callback contract of one file-operation request, the helper's side of
// it. All three calls are one-way: the helper never waits for them.
class DeleteFilesProgressProtocol {
 public:
  virtual ~DeleteFilesProgressProtocol() = default;
  // Installing or starting the helper failed: sent by the relay, never by the helper.
  virtual void installFailWithError(const std::string& error) = 0;
  // One file was handled; `url` is the string exactly as received.
  virtual void processedWithUrl(const std::string& url, int64_t size) = 0;
  // The request is over: sent once, after its last file.
  virtual void finishedWithResult(bool result, const std::vector<std::string>& errorFiles) = 0;
};

inline std::shared_ptr<const platform::ipc::Interface> deleteFilesProgressInterface() {
  using platform::ipc::Arg;
  using platform::ipc::Type;
  static const auto interface = std::make_shared<const platform::ipc::Interface>(
      "DeleteFilesProgressProtocol", std::vector<platform::ipc::Method>{
                                         {selector::kInstallFail, {Arg::string()}},
                                         {selector::kProcessed, {Arg::string(), Arg::int64()}},
                                         {selector::kFinished, {Arg::boolean(), Arg::arrayOf(Type::String)}},
                                         {selector::kFinishedPart, {Arg::arrayOf(Type::String)}},
                                     });
  return interface;
}

// The progress argument of a request is optional: without it the work is the
// same and nothing is reported.
inline std::shared_ptr<const platform::ipc::Interface> helperProtocolInterface() {
  using platform::ipc::Arg;
  using platform::ipc::Type;
  static const auto interface = std::make_shared<const platform::ipc::Interface>(
      "HelperProtocol",
      std::vector<platform::ipc::Method>{
          {selector::kConnectWithEndpoint, {}, true, {Arg::string()}},
          {selector::kGetVersion, {}, true, {Arg::string()}},
          {selector::kUninstall, {}},
          {selector::kExitWithCode, {Arg::int64()}},
          {selector::kOperationFiles,
           {Arg::arrayOf(Type::String), Arg::object(deleteFilesProgressInterface(), true), Arg::int64()}},
      });
  return interface;
}

}  // namespace helper
