#pragma once
// The service manager of the helper's test build: it runs nothing and writes
// each call as one line ("disable <unit>", "reload") to a file, so a test can
// see what an uninstall asked for.
#include <string>

#include "helper/service_manager.h"

namespace helper {

class RecordingServiceManager final : public ServiceManager {
 public:
  explicit RecordingServiceManager(std::string file) : file_(std::move(file)) {}
  bool disableNow(const std::string& unit) override { return record("disable " + unit); }
  bool reload() override { return record("reload"); }

 private:
  bool record(const std::string& line);
  std::string file_;
};

}  // namespace helper
