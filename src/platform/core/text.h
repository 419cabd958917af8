#pragma once
// Turning bytes that outside code hands over (kernel name fields, database
// text) into valid UTF-8.
#include <cstddef>
#include <string>

namespace platform {

// Bytes up to the first NUL, never past `size`, decoded as UTF-8 with every
// ill-formed sequence replaced by U+FFFD.
std::string textOfField(const char* field, size_t size);

}  // namespace platform
