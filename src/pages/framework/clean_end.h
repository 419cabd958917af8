#pragma once
// How a clean's end is shown, decided apart from any widget. A clean that
// failed for some items is never shown as "Clean Done" for them: an alert
// gives the count and the paths (or why the helper could not help); the clean-done
// pages follow only for what was removed. Entries that stayed keep their
// place and check marks in the catalogue (the clean's own update does that).
//
//   nothing failed            -> the clean-done pages (0 when nothing was
//                                checked)
//   failed, something removed -> the alert, then the clean-done pages
//   failed, nothing removed   -> the alert only
//
// Texts are translated here. Any thread (reads the language bundle only).
#include <cstdint>
#include <string>
#include <vector>

namespace pages {

struct CleanEnd {
  // Empty: no alert.
  std::string alertTitle;
  std::string alertMessage;
  bool showCleanDone = false;
  int64_t number = 0;
  int64_t size = 0;
  // The end came through installErrorAndDeleteFile (a page may end it later).
  bool installError = false;
};

// done(result, errorFiles, number, size).
CleanEnd cleanEndAfterDone(bool result, const std::vector<std::string>& errorFiles, int64_t number, int64_t size);
// installErrorAndDeleteFile(message, number, size): the helper tool could
// not be installed or authorised, so whatever needed it stayed. `message` is
// the reason's English text; the alert shows its translation.
CleanEnd cleanEndAfterInstallError(const std::string& message, int64_t number, int64_t size);

// What every page shows when the helper tool cannot be installed or
// authorised: the reason behind the code that came with installFail(), in
// the interface language (a command that goes with it stays as it is).
std::string helperFailureMessage(const std::string& code);
// The same for the English message a clean passed on.
std::string localizedHelperFailure(const std::string& message);

// At most this many paths are listed in the alert; the rest are counted.
inline constexpr size_t kListedFailures = 10;

}  // namespace pages
