#include "support/act_as_nobody.h"

#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

ActAsNobody::ActAsNobody() {
  if (geteuid() != 0) return;
  int count = getgroups(0, nullptr);
  groups_.resize(count > 0 ? static_cast<size_t>(count) : 0);
  if (count > 0) getgroups(count, groups_.data());
  // glibc applies these to every thread of the process.
  if (setgroups(0, nullptr) != 0 || setegid(kNobody) != 0 || seteuid(kNobody) != 0)
    throw std::runtime_error("cannot act as nobody");
  switched_ = true;
}

ActAsNobody::~ActAsNobody() {
  if (!switched_) return;
  // The saved user id is still root, so the way back is open.
  if (seteuid(0) != 0 || setegid(0) != 0 || setgroups(groups_.size(), groups_.data()) != 0) std::abort();
}

}  // namespace testsupport
