#pragma once
// What crosses the connection between the application and the relay
// com.Vorstane.Sweepora.XPCService: the interface the relay exports. Each
// file-operation request carries its own progress receiver (an object of the
// application's, called back over the same connection), so callbacks of one
// request can never reach another's receiver. Header-only: the application's
// client and the relay speak from this one description.
#include <memory>
#include <string>
#include <vector>

#include "platform/ipc/ipc_interface.h"
#include "protocol/helper_protocol.h"

namespace relay {

inline constexpr char kServiceName[] = "com.Vorstane.Sweepora.XPCService";

namespace selector {
inline constexpr char kBundledHelperVersion[] = "bundledHelperVersionWithReply:";
inline constexpr char kInstallHelperTool[] = "installHelperToolWithReply:";
inline constexpr char kConnect[] = "connectWithReply:";
inline constexpr char kDisconnect[] = "disconnect";
// urls, kind, then the request's progress receiver.
inline constexpr char kOperationFiles[] = "operationFilesWithUrls:kind:";
}  // namespace selector

// installHelperToolWithReply: answers "" on success, else the decimal code of
// the failure; connectWithReply: answers the helper's endpoint, "" when it
// cannot be reached.
inline std::shared_ptr<const platform::ipc::Interface> xpcServiceInterface() {
  using platform::ipc::Arg;
  using platform::ipc::Type;
  static const auto interface = std::make_shared<const platform::ipc::Interface>(
      "XPCServiceProtocol",
      std::vector<platform::ipc::Method>{
          {selector::kBundledHelperVersion, {}, true, {Arg::string()}},
          {selector::kInstallHelperTool, {}, true, {Arg::string()}},
          {selector::kConnect, {}, true, {Arg::string()}},
          {selector::kDisconnect, {}},
          {selector::kOperationFiles,
           {Arg::arrayOf(Type::String), Arg::int64(), Arg::object(helper::deleteFilesProgressInterface())}},
      });
  return interface;
}

}  // namespace relay
