#include "scanners/junk_log_names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace scanners {
namespace {

bool removeSuffix(std::string_view& name, std::string_view suffix) {
  if (name.size() <= suffix.size() || !name.ends_with(suffix)) return false;
  name.remove_suffix(suffix.size());
  return true;
}

// "<log>.N": strips ".N" and answers whether it was there.
bool removeRotationNumber(std::string_view& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  const std::string_view digits = name.substr(dot + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return false;
  name = name.substr(0, dot);
  return true;
}

bool isLoginRecord(std::string_view base) {
  static constexpr std::array<std::string_view, 4> kRecords = {"wtmp", "btmp", "lastlog", "faillog"};
  return std::find(kRecords.begin(), kRecords.end(), base) != kRecords.end();
}

}  // namespace

bool isArchivedLogName(std::string_view name) {
  std::string_view base = name;
  if (removeSuffix(base, ".journal~")) return true;
  // The journal daemon names a file it has closed "<name>@<ids>.journal";
  // the one it writes has no "@".
  if (removeSuffix(base, ".journal")) return base.find('@') != std::string_view::npos;

  bool archived = false;
  for (std::string_view compressed : {".gz", ".xz", ".bz2", ".zst"})
    if (removeSuffix(base, compressed)) {
      archived = true;
      break;
    }
  if (!archived) archived = removeSuffix(base, ".old");
  archived = removeRotationNumber(base) || archived;
  return archived && !isLoginRecord(base);
}

}  // namespace scanners
