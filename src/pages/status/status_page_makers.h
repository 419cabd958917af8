#pragma once
// The page factory's rows for the System Status pages: the overview pair
// and the scan-all pair ("System Status Detail").
#include "shell/page_factory.h"

namespace pages {

void addStatusDetailPageMakers(shell::PageMakerTable& rows);

}  // namespace pages
