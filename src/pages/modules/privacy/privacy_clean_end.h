#pragma once
// How the end of a Privacy clean is shown (see pages::CleanEnd): the trace
// cleaners report what they removed and how many checked entries stayed.
//   no result (a Privacy scan held the stores): the failure alert only,
//     counting the `checked` entries that were meant to go;
//   some entries failed: the failure alert with their count, then the
//     clean-done pages for what went, when something went;
//   nothing failed: the clean-done pages (0 when nothing was checked).
// Whether the selection is cleared afterwards follows: only after a clean
// that left nothing checked behind. Any thread (reads the language bundle).
#include <cstdint>
#include <optional>
#include <vector>

#include "model/catalogue_records.h"

#include "pages/framework/clean_end.h"
#include "privacy/privacy_service.h"

namespace pages {

// The entries a clean of the browser categories would take: every entry of a
// checked kind, the checked entries of a partly checked one (the bar's count
// takes a whole kind as one item; the cleaners count entries).
int64_t checkedTraces(const std::vector<model::Category>& categories);

CleanEnd privacyCleanEnd(const std::optional<privacy::PrivacyService::CleanResult>& result, int64_t checked);

// True when the clean left no checked entry behind, so the boxes may be
// cleared.
bool privacyCleanLeftNothing(const std::optional<privacy::PrivacyService::CleanResult>& result);

}  // namespace pages
