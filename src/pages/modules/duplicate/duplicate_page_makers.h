#pragma once
// The page factory's rows for "Duplicate Detail" and "Similar Detail", and
// the settings sheet of the Configure window.
#include "shell/page_factory.h"

class QWidget;

namespace pages {

void addDuplicatePageMakers(shell::PageMakerTable& rows);

}  // namespace pages
