#pragma once
// The operating-system version test of code written for release trains of
// another system ("10.12.0 or later"). This platform takes the newest branch
// of every such test: it answers yes. Tests may pin the answer to exercise the
// older branches.
#include <cstdint>
#include <optional>

namespace platform {

struct OperatingSystemVersion {
  int64_t majorVersion = 0;
  int64_t minorVersion = 0;
  int64_t patchVersion = 0;
};

// True here unless a test pinned another answer. Any thread.
bool isOperatingSystemAtLeast(const OperatingSystemVersion& version);

// Pins the answer of every test; nullopt returns to the platform's own.
void setOperatingSystemAtLeastForTesting(std::optional<bool> answer);

}  // namespace platform
