#pragma once
// The machine's hardware model identifier, the counterpart of "hw.model".
#include <string>

namespace platform::host {

// Read from <root>/sys/class/dmi/id/product_name, trimmed; "Unknown" when the
// firmware does not say. `root` lets tests feed a recorded tree.
std::string modelIdentifier(const std::string& root = "/");

}  // namespace platform::host
