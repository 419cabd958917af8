#pragma once
// The real polkitd on a system bus of the test's own. A child process takes a
// mount namespace of its own and, inside it only, binds folders of a
// temporary folder over polkit's rules folders (/etc/polkit-1/rules.d,
// /usr/share/polkit-1/rules.d) and its actions folder, holding the one rules
// file and the one action file given; it starts a dbus-daemon with a
// configuration of its own on a socket in the temporary folder and polkitd
// on that bus, and keeps both until the object goes. Nothing outside the
// namespace changes.
//
// Needs root (polkitd must be started as root and drops to its own user).
// error() says why polkit is not there; it is empty once polkitd owns its
// name on the bus.
#include <sys/types.h>

#include <string>

#include "support/temp_dir.h"

namespace polkittest {

class PrivatePolkit {
 public:
  PrivatePolkit(const std::string& rules, const std::string& actionFileName, const std::string& action);
  ~PrivatePolkit();
  PrivatePolkit(const PrivatePolkit&) = delete;
  PrivatePolkit& operator=(const PrivatePolkit&) = delete;

  const std::string& error() const { return error_; }
  // What DBUS_SYSTEM_BUS_ADDRESS must say to reach this bus.
  const std::string& busAddress() const { return address_; }
  // A temporary folder that the user nobody can reach, for the test's own
  // files.
  const testsupport::TempDir& dir() const { return dir_; }

 private:
  void start();
  bool waitUntilPolkitOwnsItsName();
  std::string log() const;

  testsupport::TempDir dir_;
  std::string socket_;
  std::string address_;
  std::string error_;
  pid_t keeper_ = -1;
};

// A rules file whose one rule answers `result` (YES, NO, AUTH_ADMIN, ...)
// when the user nobody asks for `action`.
std::string rulesAnsweringNobody(const std::string& action, const std::string& result);

// Whether the user nobody can reach `folder` (every folder on its way may be
// searched by others); "" when so, else which folder stops it.
std::string blockedForOthers(const std::string& folder);

}  // namespace polkittest
