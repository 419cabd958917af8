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

// Rotation keeps a handful of old logs: "<log>.1" up to "<log>.999" at the
// most. A longer number is a program's own sequence (a database's
// "mysql-bin.000042", "core.1234" by process id), never a rotation.
constexpr size_t kMaxRotationDigits = 3;

enum class Number { none, rotation, sequence };

// "<log>.N": strips a rotation's ".N" and says what the last part was.
Number removeRotationNumber(std::string_view& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return Number::none;
  const std::string_view digits = name.substr(dot + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
    return Number::none;
  if (digits.size() > kMaxRotationDigits) return Number::sequence;
  name = name.substr(0, dot);
  return Number::rotation;
}

// Files that look rotated but are not logs to lose: the login records and a
// core dump named by its process id.
bool isKeptRecord(std::string_view base) {
  static constexpr std::array<std::string_view, 5> kRecords = {"wtmp", "btmp", "lastlog", "faillog", "core"};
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
  switch (removeRotationNumber(base)) {
    case Number::sequence: return false;
    case Number::rotation: archived = true; break;
    case Number::none: break;
  }
  return archived && !isKeptRecord(base);
}

}  // namespace scanners
