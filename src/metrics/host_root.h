#pragma once
// Where the samplers find the host: "/" in the product, a recorded tree in
// tests (through platform::systemPath's test root).
#include <string>

#include "platform/fs/system_path.h"

namespace metrics {

inline std::string hostRoot() { return ::platform::systemPath("/"); }

}  // namespace metrics
