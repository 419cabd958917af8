#pragma once
// The helper tool's failures as the client sees them: the decimal code that
// arrives with installFail() (from the relay when it cannot install or start
// the helper, from the helper when its authority refuses a request), the
// reason behind it, and the one text every page shows for that reason. A
// code may carry one detail after a colon: "1012:<folder>" names the folder
// of the other copy whose helper is installed.
#include <string>
#include <string_view>

namespace cleaning {

// "Unkown Error!" (spelled so) for an unknown code or text that is no number.
std::string installErrorMessage(std::string_view code);

enum class HelperFailure {
  noAgent,           // a password was needed and no authentication agent runs to ask for it
  notAuthorized,     // the password was refused, or this user may not do this
  cancelled,         // the user closed the password prompt
  unavailable,       // the authority could not be asked (no system bus or polkit)
  helperMissing,     // the helper's files are missing beside the application, or not root's
  noServiceManager,  // systemd does not run this system, so nothing could start the helper
  otherCopysHelper,  // the helper installed serves a copy of Sweepora in another folder
  failed,            // anything else: the helper could not be installed or started
};

HelperFailure helperFailureOf(std::string_view code);

// The reason in plain words, in English: also its key in the language bundle.
const char* helperFailureText(HelperFailure failure);

// The command that removes what stands in the way, when the code names it
// (the other copy's folder); "" otherwise. Shown as it is, never translated.
std::string helperFailureCommand(std::string_view code);

// What the user reads for a code: the reason's text, then the command on a
// line of its own when there is one. English; its first line is the key of
// its translation (see localizedHelperFailure in the pages).
std::string helperFailureMessage(std::string_view code);

}  // namespace cleaning
