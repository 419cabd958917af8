#pragma once
// The page factory's rows for the Shredder and Extensions result pairs.
#include "shell/page_factory.h"

namespace pages {

void addToolPageMakers(shell::PageMakerTable& rows);

}  // namespace pages
