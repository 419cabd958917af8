/*
 * Turns the text of the subordinate id file into a list of inclusive uid ranges and looks up uids
 * in it. A line that fails a check is skipped without stopping the rest, and an unreadable file
 * gives an empty map, in which each uid counts as itself.
 */
#include "helper/account_map.h"

#include <pwd.h>

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/fs/system_path.h"

namespace helper {
namespace {

// A whole decimal number that fits a uid, nothing else.
std::optional<uint64_t> number(std::string_view text) {
  // Ten digits are enough for the largest 32-bit uid, 4294967295, and cannot overflow the 64-bit
  // value.
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value > std::numeric_limits<uid_t>::max()) return std::nullopt;
  return value;
}

std::optional<uid_t> passwdUid(const std::string& login) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // An entry too large for the buffer is an error here, so it counts as an unknown login.
  if (::getpwnam_r(login.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
  return found->pw_uid;
}

}  // namespace

AccountMap AccountMap::parse(std::string_view text, const LoginLookup& uidOf) {
  AccountMap map;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t a = line.find(':');
    const size_t b = a == std::string_view::npos ? a : line.find(':', a + 1);
    if (b == std::string_view::npos || line.find(':', b + 1) != std::string_view::npos) continue;
    const std::string_view owner = line.substr(0, a);
    const auto first = number(line.substr(a + 1, b - a - 1));
    const auto count = number(line.substr(b + 1));
    if (owner.empty() || !first || !count || *count == 0) continue;
    // 64-bit arithmetic keeps the sum from wrapping before the check below: first 100000 and count
    // 65536 give last 165535. A zero count, already skipped, would put last below first.
    const uint64_t last = *first + *count - 1;
    if (last > std::numeric_limits<uid_t>::max()) continue;
    std::optional<uid_t> ownerUid;
    // An owner made of digits is taken as a uid and not looked up as a login.
    if (auto asNumber = number(owner)) {
      ownerUid = static_cast<uid_t>(*asNumber);
    } else if (uidOf) {
      ownerUid = uidOf(std::string(owner));
    }
    if (!ownerUid) continue;
    map.ranges_.push_back({static_cast<uid_t>(*first), static_cast<uid_t>(last), *ownerUid});
  }
  return map;
}

AccountMap AccountMap::fromSystem() {
  std::ifstream file(platform::systemPath("/etc/subuid"));
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return parse(text.str(), passwdUid);
}

uid_t AccountMap::accountOf(uid_t uid) const {
  for (const auto& range : ranges_)
    if (uid >= range.first && uid <= range.last) return range.owner;
  return uid;
}

}  // namespace helper
