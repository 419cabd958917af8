#pragma once
// Puts back every static the pages and the layers below them keep between
// calls (the catalogue, language state, scan states and scan table, page
// status, clean-done hand-over, duplicate and similar settings, privacy
// store locations, platform test answers), as a fresh process has them.
// Call on the main queue's thread with no scan running.
namespace pagetest {

void resetPageStatics();

// Clean requests meant for the root helper are refused from now on (they end
// as failed), so a test never starts the real relay.
void refuseHelperRequests();

}  // namespace pagetest
