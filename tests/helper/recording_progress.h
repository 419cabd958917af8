#pragma once
// A progress receiver that keeps every callback in order, for the helper's
// in-process tests, and the plain record of what it received.
#include <mutex>
#include <string>
#include <vector>

#include "protocol/helper_protocol.h"

namespace helpertest {

struct Event {
  enum Kind { Processed, Finished } kind;
  std::string url;  // Processed
  int64_t size = 0;
  bool result = false;  // Finished
  std::vector<std::string> errorFiles;
};

struct Recording {
  std::vector<Event> events;

  std::vector<std::string> processed() const {
    std::vector<std::string> urls;
    for (const auto& event : events)
      if (event.kind == Event::Processed) urls.push_back(event.url);
    return urls;
  }
  // The one final event, which must be the last one; a failing placeholder
  // when there is none or more than one.
  Event finished() const {
    int count = 0;
    for (const auto& event : events) count += event.kind == Event::Finished;
    if (count != 1 || events.back().kind != Event::Finished)
      return {Event::Finished, "", 0, false, {"<no single final result>"}};
    return events.back();
  }
};

class RecordingProgress final : public helper::DeleteFilesProgressProtocol {
 public:
  void installFailWithError(const std::string&) override {}
  void processedWithUrl(const std::string& url, int64_t size) override {
    std::lock_guard lock(mutex_);
    recording_.events.push_back({Event::Processed, url, size, false, {}});
  }
  void finishedWithResult(bool result, const std::vector<std::string>& errorFiles) override {
    std::lock_guard lock(mutex_);
    recording_.events.push_back({Event::Finished, {}, 0, result, errorFiles});
  }
  Recording recording() const {
    std::lock_guard lock(mutex_);
    return recording_;
  }

 private:
  mutable std::mutex mutex_;
  Recording recording_;
};

}  // namespace helpertest
