#pragma once
// The texts of the helper tool's installation failures, by the decimal code
// the relay sends with installFail().
#include <string>
#include <string_view>

namespace cleaning {

// "Unkown Error!" (spelled so) for an unknown code or text that is no number.
std::string installErrorMessage(std::string_view code);

}  // namespace cleaning
