#pragma once
// While alive, the effective user and group of every thread of the process
// are nobody's (when the process runs as root; otherwise nothing changes).
// Tests run as root in CI, and root may delete anything, so tests of refused
// removals act as nobody while they remove.
#include <sys/types.h>

#include <vector>

namespace testsupport {

inline constexpr uid_t kNobody = 65534;

class ActAsNobody {
 public:
  ActAsNobody();
  ~ActAsNobody();
  ActAsNobody(const ActAsNobody&) = delete;
  ActAsNobody& operator=(const ActAsNobody&) = delete;

 private:
  bool switched_ = false;
  std::vector<gid_t> groups_;
};

}  // namespace testsupport
