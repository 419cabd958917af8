#pragma once
// The product's pages: every page maker by page index, the popover's status
// page and the Configure window, as the composition root hands them to the
// shell. Built anew on each call; cheap (makers only, no page is made).
#include "shell/page_factory.h"

namespace pages {

shell::PageCatalog productPages();

}  // namespace pages
