// The product's authority against a system bus that is not there: it
// refuses rather than letting the request through. Its answers from a real
// polkitd are the "polkit" tests'.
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
  platform::Refusal refusal{platform::Refusal::Kind::notAuthorized, ""};
  EXPECT_FALSE(authority.authorize(self, refusal));
  EXPECT_EQ(refusal.kind, platform::Refusal::Kind::unavailable);
  EXPECT_NE(refusal.reason.find("system bus unavailable"), std::string::npos) << refusal.reason;

  if (previous) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
  } else {
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
}
