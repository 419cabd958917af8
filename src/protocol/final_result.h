#pragma once
// A request's final result whose list is too large for one message (a move's
// new paths are longer than the URL strings that asked for them): the list
// goes in parts, each a `finishedPartWithErrorFiles:` call of at most
// kFinalPartBytes, and the `finishedWithResult:errorFiles:` call that ends
// the request carries its last part. A list that fits goes in the final call
// alone, as ever. The receiver joins the parts, in the order they came, in
// front of the final call's list: the request still has exactly one result.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/ipc/ipc_connection.h"

namespace helper {

inline constexpr size_t kFinalPartBytes = size_t{1} << 20;

// Sends the result to `progress`; false at the first message that could not
// be sent.
bool sendFinished(const platform::ipc::RemoteObject& progress, bool result, const std::vector<std::string>& list);

// The receiving side of one request: the parts that came before its final
// call.
class FinalResultParts {
 public:
  void add(std::vector<std::string> part);
  // The whole list: the parts, then `last`. Empties the parts.
  std::vector<std::string> join(std::vector<std::string> last);

 private:
  std::vector<std::string> list_;
};

}  // namespace helper
