#pragma once
// Where the browsers keep the profiles the Privacy module reads. A browser
// keeps its profile where its platform tells it to, while the file names
// inside a profile are the same everywhere; this is the one place that knows
// those per-platform folders. Every folder is below platform::homeDirectory().
//
// The answer is computed afresh on every call (it is cheap); callers that need
// a fixed answer for the run keep their own copy. Any thread.
#include <optional>
#include <string>

namespace platform {

// The folder layouts this function knows. Native is the one of the platform
// the program runs on; tests may ask for the other.
enum class BrowserLayout { Linux, MacOS };

struct BrowserProfileFolders {
  // Google Chrome's "Default" profile folder, ending in "/".
  std::string chromeDefault;
  // The folder that holds Firefox's profiles.ini and installs.ini, ending in "/".
  std::string firefoxRoot;
  // The folder whose visible children are Firefox profile folders, ending in
  // "/". It is searched when no ini file names a usable default profile.
  std::string firefoxProfiles;
  // Safari's folder, ending in "/"; empty where Safari does not exist.
  std::string safari;
};

BrowserProfileFolders browserProfileFolders();

// Test seam: answer the given layout below the (fake) home folder; nothing
// returns to the native layout. Set it before the code under test runs.
void setBrowserLayoutForTesting(std::optional<BrowserLayout> layout);

}  // namespace platform
