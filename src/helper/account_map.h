#pragma once
// Which account a peer's user id counts as. An ordinary account may be given
// ranges of subordinate ids (/etc/subuid, for user namespaces): a process
// running as one of them is that account's, so its ranges never buy it more
// than one account's share of the helper.
//
// Lines of the file read "owner:first:count", the owner a login name or a
// uid; a line that is not exactly that (or whose owner is unknown, or whose
// range overflows) is left out. Read once, when the helper starts.
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helper {

class AccountMap {
 public:
  using LoginLookup = std::function<std::optional<uid_t>(const std::string& login)>;

  AccountMap() = default;
  // The ranges of `text` (the file's contents); `uidOf` names the owners
  // given by login.
  static AccountMap parse(std::string_view text, const LoginLookup& uidOf);
  // The system's file (through the system root), owners from the password
  // database; no ranges when it cannot be read.
  static AccountMap fromSystem();

  // The account `uid` counts as: the owner of the first range that holds
  // it, or itself.
  uid_t accountOf(uid_t uid) const;
  size_t ranges() const { return ranges_.size(); }

 private:
  struct Range {
    uid_t first;
    uid_t last;
    uid_t owner;
  };
  std::vector<Range> ranges_;
};

}  // namespace helper
