#pragma once
// Services is the base of the module services (Junk File, Clutter,
// LargeAndOld File, Extensions, Duplicate, Similar, Uninstall, Shredder,
// Privacy and the module clean), which keep all their behaviour in static
// members and are never instantiated. It gives them two helpers.
#include <cstdint>
#include <string>
#include <string_view>

namespace model {

struct SizeAndNumber {
  int64_t size = 0;    // bytes
  int64_t number = 0;  // items
  bool operator==(const SizeAndNumber&) const = default;
};

class Services {
 public:
  Services() = delete;

  // A file URL string back to its path: every "file://" removed, "%20" made a
  // space, the other escapes decoded byte for byte (names need not be UTF-8).
  // The empty string when an escape is malformed or decodes to NUL. Any thread.
  static std::string handleString(std::string_view path);

  // What the module's bottom page shows as selected: checked nodes of the
  // categories whose state is not 0 count once with their own size; a partly
  // checked node counts its checked children. Main queue only; (0, 0) for an
  // unknown module.
  static SizeAndNumber calculateModuleSizeAndNumber(int64_t moduleIndex);
};

}  // namespace model
