// The product's authority can only be asked over a system bus, which tests
// do not have: what is checked here is that it refuses when polkit cannot be
// reached, rather than letting the request through.
#include "platform/privilege/polkit_authority.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "protocol/helper_protocol.h"
#include "support/temp_dir.h"

TEST(PolkitAuthority, RefusesWhenPolkitCannotBeAsked) {
  testsupport::TempDir dir;
  const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  std::string saved = previous ? previous : "";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.str() + "/no-bus").c_str(), 1);

  platform::PolkitAuthority authority(helper::kAuthorizationAction, std::chrono::seconds(5));
  platform::PeerProcess self{::getpid(), ::getuid(), ::getgid(), 0};
  std::string reason;
  EXPECT_FALSE(authority.authorize(self, reason));
  EXPECT_NE(reason.find("system bus unavailable"), std::string::npos) << reason;

  if (previous) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
  } else {
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
}
