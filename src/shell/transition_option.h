#pragma once
// How a page switch slides the new page in: the values of the platform's
// view-controller transition options, kept so the pairing of options that
// callers pass reads as the navigation was designed. slideLeft moves the new
// page in from the right edge towards the left; the others likewise.
#include <cstdint>

namespace shell {

enum class TransitionOption : uint32_t {
  none = 0,
  slideUp = 0x10,
  slideDown = 0x20,
  slideLeft = 0x40,
  slideRight = 0x80,
};

}  // namespace shell
