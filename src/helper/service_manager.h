#pragma once
// The system's service manager, as the helper's uninstall needs it. The
// product runs systemctl; tests plug in a fake.
#include <string>
#include <vector>

namespace helper {

class ServiceManager {
 public:
  virtual ~ServiceManager() = default;
  // Stops the unit and keeps it from being started again
  // ("systemctl disable --now <unit>").
  virtual bool disableNow(const std::string& unit) = 0;
  // Rereads the unit files ("systemctl daemon-reload").
  virtual bool reload() = 0;
};

// Runs systemctl itself, never through a shell, with an empty environment,
// and waits for it; a command succeeds when systemctl exits with 0.
class SystemctlServiceManager final : public ServiceManager {
 public:
  explicit SystemctlServiceManager(std::string systemctl = "/usr/bin/systemctl") : systemctl_(std::move(systemctl)) {}
  bool disableNow(const std::string& unit) override;
  bool reload() override;

 private:
  bool run(const std::vector<std::string>& arguments);
  std::string systemctl_;
};

}  // namespace helper
