#include "cleaning/install_error.h"

#include <charconv>
#include <cstdint>

namespace cleaning {

std::string installErrorMessage(std::string_view code) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
  if (ec != std::errc() || end != code.data() + code.size() || code.empty()) value = 0;
  switch (value) {
    case 1000: return "A failure when referencing a bundle that doesn't exist";
    case 1001: return "A failure when trying to get the SecStaticCode for a bundle, but it is unsigned";
    case 1002: return "Unknown failure when calling SecStaticCodeCreateWithPath";
    case 1003: return "Unknown failure when calling SecCodeCopySigningInformation for a bundle";
    case 1010: return "Failure when calling SMJobBless";
    case 1020: return "Authorization was denied by the system when asking a user for authorization";
    case 1021: return "The user canceled a prompt for authorization";
    case 1022: return "Unable to prompt the user (interaction disallowed)";
    case 1023: return "Unknown failure when prompting the user for authorization";
    default: return "Unkown Error!";
  }
}

}  // namespace cleaning
