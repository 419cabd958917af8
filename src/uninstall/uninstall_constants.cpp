#include "uninstall/uninstall_constants.h"

#include <algorithm>

namespace uninstall {

// A short initialiser would leave empty rows that match an empty name.
static_assert(std::none_of(UninstallConstants::BLACK_LIST.begin(), UninstallConstants::BLACK_LIST.end(),
                           [](std::string_view name) { return name.empty(); }));
static_assert(std::none_of(UninstallConstants::WHITE_LIST.begin(), UninstallConstants::WHITE_LIST.end(),
                           [](std::string_view prefix) { return prefix.empty(); }));

}  // namespace uninstall
