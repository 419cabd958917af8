#pragma once
// How the relay makes sure the root helper tool is installed and current
// before it hands it a request. The product asks pkexec to run the relay's
// own install step; the relay's test build plugs in a stand-in.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace relay {

class HelperInstaller {
 public:
  virtual ~HelperInstaller() = default;
  // Nothing when the helper is installed and current (installing it first if
  // needed); else the decimal code of the failure.
  virtual std::optional<std::string> ensureInstalled() = 0;
};

// Installs from the folder the relay runs from, through
// "pkexec <relay> --install-helper"; one install at a time. A helper or
// relay that is not root's, a system that systemd does not run, and an
// installed helper that serves another copy's relay are refused before
// pkexec asks anyone for a password.
class PkexecHelperInstaller final : public HelperInstaller {
 public:
  PkexecHelperInstaller(std::string relayExecutable, std::string pkexec = "/usr/bin/pkexec");
  std::optional<std::string> ensureInstalled() override;

 private:
  std::string relayExecutable_;
  std::string pkexec_;
  std::mutex mutex_;
};

// The install step itself, run as root by pkexec: the relay's exit status.
int runInstallStep(const std::string& relayExecutable);

}  // namespace relay
