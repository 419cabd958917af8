#pragma once
// Opening links in the user's browser. Links come from resource tables that a
// translation can replace, so only web links are handed on: anything else
// (file:, javascript:, a custom handler) is refused and logged.
#include <string_view>

namespace platform::gui {

// True for an absolute http or https URL with a host.
bool isWebLink(std::string_view link);

// Hands a web link to the default browser; false when refused or when the
// desktop could not open it.
bool openWebLink(std::string_view link);

}  // namespace platform::gui
