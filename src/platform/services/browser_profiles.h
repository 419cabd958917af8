#pragma once
// Where the browsers keep the profiles the Privacy module reads. A browser
// keeps its profile where its platform tells it to, while the file names
// inside a profile are the same everywhere; this is the one place that knows
// those per-platform folders. Every folder is below platform::homeDirectory(),
// or below $XDG_CONFIG_HOME where the Linux browsers honour it; a profile
// folder found there is given by its real path, which links on the way (a
// linked ~/.config, a profile kept elsewhere or in memory) may lead anywhere
// the user owns a folder, in no folder of another user.
//
// The answer is computed afresh on every call (it is cheap and looks at the
// disk); callers that need a fixed answer for a run keep their own copy. Any
// thread.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Which folder a profile folder is: a folder swapped for another (or for a
// link to another) since it was looked at has another device or inode.
struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  uid_t owner = 0;
  bool operator==(const FolderIdentity&) const = default;
};

// A profile folder as it was found.
struct UserProfile {
  // Its real path, ending in "/"; empty when nothing is there or it is refused.
  std::string path{};
  // The folder at `path`, when there is one.
  std::optional<FolderIdentity> identity{};
  // Why it is not read, when something is there that is not a folder of the
  // user's (or cannot be reached); empty otherwise.
  std::string refusal{};
};

// A profile folder that is not read, and why.
struct RefusedFolder {
  std::string folder;
  std::string why;
};

// The folder layouts this function knows. Native is the one of the platform
// the program runs on; tests may ask for the other.
enum class BrowserLayout { Linux, MacOS };

// One folder Firefox keeps profiles in.
struct FirefoxFolders {
  // Holds this folder's own profiles.ini and installs.ini, ending in "/".
  std::string root;
  // Whose visible children are profile folders, ending in "/". Searched when
  // no ini file names a usable default profile.
  std::string profiles;
};

struct BrowserProfileFolders {
  // The "Default" profile folder of the Chrome row, ending in "/": its real
  // path (the links on the way followed, as the browser follows them). On
  // Linux the one of Google Chrome and Chromium in use: of the two profiles
  // that are there, the one whose "History" changed last (the one with a
  // "History" when only one has it; Google Chrome's when neither has). Where
  // neither profile is there, the place of Google Chrome's; empty when the
  // profile there is not a folder of the user's.
  std::string chromeDefault;
  // The folder at chromeDefault, when one of the user's is there.
  std::optional<FolderIdentity> chromeIdentity{};
  // The browser folder above chromeDefault, ending in "/".
  std::string chromeBrowser;
  // Firefox's folders, in the order they are asked for a profile: on Linux
  // the legacy "~/.mozilla/firefox/" first (Firefox keeps using it while it is
  // there), then the XDG one where current releases create new profiles.
  std::vector<FirefoxFolders> firefox;
  // Safari's folder, ending in "/"; empty where Safari does not exist.
  std::string safari;
  // The profile folders found and not read (logged by whoever reports on them).
  std::vector<RefusedFolder> refused{};
};

BrowserProfileFolders browserProfileFolders();

// The real path and identity of a profile folder when `folder` leads, through
// any links, to a folder the user owns that lies in no folder of another user
// (every folder above it is the user's or the system's); otherwise the
// refusal, or nothing when nothing is there. Nothing is logged.
UserProfile userProfileFolder(const std::string& folder);

// Test seam: answer the given layout below the (fake) home folder; nothing
// returns to the native layout. Set it before the code under test runs.
void setBrowserLayoutForTesting(std::optional<BrowserLayout> layout);

}  // namespace platform
