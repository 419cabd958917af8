#pragma once
// PrivacyService is the Privacy module's service: its fixed tables (module
// index, the eight trace kinds, the store locations, the name of an
// unreadable entry, the nominal size of a row), its scan and its trace
// cleans. Never instantiated; every member is static.
//
// The thirteen store locations are found afresh by every scan, from the
// platform's browser folders and the Firefox profile found then, and kept
// until the next scan, so a clean works on the stores the scan listed; before
// the first scan they are found at their first use. A store that has no
// place on this platform (Safari's here, Firefox's without a profile) has the
// empty path, which no reader opens and no cleaner should touch.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/folder_info.h"
#include "model/module_index.h"
#include "model/services.h"
#include "platform/services/browser_profiles.h"

namespace privacy {

class PrivacyService : public model::Services {
 public:
  PrivacyService() = delete;

  static constexpr int64_t moduleIndex = model::module_index::kPrivacy;

  // Categories of the Privacy module, by position.
  static constexpr size_t chromeCategory = 0;
  static constexpr size_t firefoxCategory = 1;
  static constexpr size_t safariCategory = 2;

  // The trace kinds, in the order their nodes stand in a browser's category.
  // A kind node is named by its kind's raw value; cleaners find it by name.
  enum class BowserList { Visit, Download, DownloadFile, KeyWord, Cookie, Login, Auto, LocalStore };
  static constexpr std::array<BowserList, 8> allKinds{
      BowserList::Visit,  BowserList::Download, BowserList::DownloadFile, BowserList::KeyWord,
      BowserList::Cookie, BowserList::Login,    BowserList::Auto,         BowserList::LocalStore};

  // "Visit History", "Downloads History", "Downloaded Files", "Search History",
  // "Cookies", "Login History", "Auto Fill History", "HTML5 Local Storage".
  static std::string_view rawValue(BowserList kind);
  // The kind whose raw value is exactly `raw` (case and blanks count).
  static std::optional<BowserList> bowserList(std::string_view raw);

  // One browser's traces: at most one kind node per kind.
  using PrivacyTree = std::map<BowserList, model::FolderInfoPtr>;

  // The name of an entry whose name column is empty.
  static constexpr std::string_view defaultName = "The file is damaged and cannot be viewed";
  // Bytes counted for one database row, stored login or cookie.
  static constexpr int64_t singleSize = 512;

  // Store locations (absolute, or empty when the store has no place here).
  static std::string chromeHistoryPath();
  static std::string chromeCookiePath();
  static std::string chromeLoginPath();
  static std::string chromeAutoPath();
  static std::string chromeLocalStorePath();
  static std::string firefoxHistoryPath();
  static std::string firefoxCookiesPath();
  static std::string firefoxLoginPath();
  static std::string firefoxAutoPath();
  static std::string firefoxLocalStorePath();
  static std::string safariHistoryPath();
  static std::string safariDownloadPath();
  static std::string safariLocalStorePath();
  // The profile folder whose stores the locations name, as found with them:
  // its real path (no closing "/") and which folder it was then. A clean
  // works in that folder only (see openScannedProfile). No identity when no
  // folder of the user's was there.
  struct ScannedProfile {
    std::string path{};
    std::optional<platform::FolderIdentity> identity{};
  };
  static ScannedProfile chromeProfile();
  static ScannedProfile firefoxProfile();
  // Finds the locations again, as each scan does first. Each profile folder
  // found and refused is logged once, with why.
  static void findStorePaths();
  // Forgets the locations so the next use finds them again (tests).
  static void resetStorePathsForTesting();

  // Whether the browser's folder exists: "chrome", "firefox" or "safari",
  // compared exactly; any other word is false.
  static bool isBrowserExist(std::string_view name);

  using Progress = std::function<void(const std::string& text, int64_t bytes)>;
  using ShowPercent = std::function<void(float increment)>;
  using Done = std::function<void()>;

  // Reads Google Chrome's, Firefox's and Safari's traces on the calling
  // (background) thread and returns when they are read. Every callback runs
  // on the main queue: percentage steps adding up to 1, then one main-queue
  // step that publishes the three categories, then done. While a Privacy
  // clean runs the scan is refused: it changes nothing and posts one step of
  // 1 and done.
  static void scan(Progress progress, ShowPercent showPercent, Done done);

  // What a trace clean did: the bytes and entries credited as removed, and
  // the checked entries that are still there (listed, with their check mark).
  struct CleanResult {
    int64_t bytes = 0;
    int64_t count = 0;
    int64_t failed = 0;

    CleanResult& operator+=(const CleanResult& other) {
      bytes += other.bytes;
      count += other.count;
      failed += other.failed;
      return *this;
    }
    bool operator==(const CleanResult&) const = default;
  };

  // Remove the checked traces of the browser category `ci` (Google Chrome 0,
  // Firefox 1, Safari 2) from the browser's stores and files, take what went
  // away out of the tree, and bring the tree's sizes and checked states in
  // step. An entry that was already gone leaves the tree without credit; one
  // that could not be removed stays checked and counts as failed. Run on a
  // background thread: the tree is read and changed in main-queue steps that
  // it waits for (from the main thread, everything runs there). Nothing, with
  // nothing done, while a Privacy scan or another clean runs.
  static std::optional<CleanResult> cleanChrome(size_t ci);
  static std::optional<CleanResult> cleanFirefox(size_t ci);
  static std::optional<CleanResult> cleanSafari(size_t ci);
  // The Privacy clean: Chrome's, Firefox's and Safari's categories in turn,
  // their results added up. Refused as a whole like the cleaners above.
  static std::optional<CleanResult> clean();

  // Puts a reader's kind nodes, in kind order and numbered from 0, into the
  // category of the browser word ("chrome", "firefox", "safari"; any other
  // word changes nothing), with their total as the category's size. Replaces
  // what the category held. Main queue only.
  static void updateModule(const PrivacyTree& dic, std::string_view kind);
};

}  // namespace privacy
