#include "protocol/final_result.h"

#include <utility>

#include "protocol/helper_protocol.h"

namespace helper {

namespace ipc = platform::ipc;

bool sendFinished(const ipc::RemoteObject& progress, bool result, const std::vector<std::string>& list) {
  // What an entry costs in a message: its type byte, its length and itself.
  constexpr size_t kEntryOverhead = 5;
  ipc::Value::Array part;
  size_t bytes = 0;
  for (const auto& entry : list) {
    const size_t cost = entry.size() + kEntryOverhead;
    if (!part.empty() && bytes + cost > kFinalPartBytes) {
      if (!progress.send(selector::kFinishedPart, {ipc::Value(std::move(part))})) return false;
      part = {};
      bytes = 0;
    }
    part.emplace_back(entry);
    bytes += cost;
  }
  return progress.send(selector::kFinished, {result, ipc::Value(std::move(part))});
}

void FinalResultParts::add(std::vector<std::string> part) {
  if (list_.empty()) {
    list_ = std::move(part);
    return;
  }
  list_.insert(list_.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
}

std::vector<std::string> FinalResultParts::join(std::vector<std::string> last) {
  add(std::move(last));
  return std::exchange(list_, {});
}

}  // namespace helper
