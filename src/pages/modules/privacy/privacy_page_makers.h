#pragma once
// The page factory's row for "Privacy Detail": the trace lists on top, the
// Clean bar below.
#include "shell/page_factory.h"

namespace pages {

void addPrivacyPageMakers(shell::PageMakerTable& rows);

}  // namespace pages
