#pragma once
// NetworkUtil is the application's one HTTP client: it posts a flat JSON
// object of string pairs to an endpoint and hands the caller either the JSON
// object the server sent back or a failure object {"error": "<text>"}.
// Never instantiated.
//
// Only https endpoints are used, with the certificate and the host name
// checked, redirects followed only to https, and the reply capped at
// kMaxReplyBytes. Every outcome reaches the callback exactly once, also a
// reply that is not a JSON object and a request that ends without a reply.
//
// Each call makes its own connection on a global-queue thread and returns at
// once; the callback runs on that thread, never on the main thread, so a
// caller that touches widgets moves to the main queue itself. Calls share
// nothing. Needs a QCoreApplication.
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace shell {

class NetworkUtil {
 public:
  NetworkUtil() = delete;

  using Reply = nlohmann::json;
  using Callback = std::function<void(const Reply&)>;

  static constexpr int kTimeoutMs = 20000;
  static constexpr size_t kMaxReplyBytes = 64 * 1024;

  // `jsonString` is the payload object, not text.
  static void ConnectionJSRequest(const std::string& url, const std::map<std::string, std::string>& jsonString,
                                  Callback callback);

  // The failure object for a text.
  static Reply failure(const std::string& text) { return {{"error", text}}; }
};

}  // namespace shell
