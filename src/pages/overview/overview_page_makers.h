#pragma once
// The page factory's rows for the nine Overview pairs: the eight list
// modules' scanning pages and the Shredder's.
#include "shell/page_factory.h"

namespace pages {

void addOverviewPageMakers(shell::PageMakerTable& rows);

}  // namespace pages
