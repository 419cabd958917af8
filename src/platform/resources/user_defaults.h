#pragma once
// The user's saved choices ("HasLaunchedOnce", "SwitchLanguageService", ...),
// kept as an XML property list in the user's config folder:
// "$XDG_CONFIG_HOME/sweepora/defaults.plist", or
// "<home>/.config/sweepora/defaults.plist" when XDG_CONFIG_HOME is unset or
// not absolute.
//
// `standard()` lives for the whole process. The file is read on first use and
// every change is written through at once (atomically, mode 0600), so nothing
// is lost when the process ends; a damaged or unreadable file reads as empty
// and is replaced by the next write. All members are thread-safe.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/resources/plist.h"

namespace platform {

class UserDefaults {
 public:
  // Defaults kept in the given file (created on the first change).
  explicit UserDefaults(std::string filePath);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  static UserDefaults& standard();

  std::optional<plist::Value> object(std::string_view key) const;
  // Nothing when absent or of another kind.
  std::optional<std::string> string(std::string_view key) const;
  // false / 0 when absent or of another kind.
  bool boolean(std::string_view key) const;
  int64_t integer(std::string_view key) const;

  // False when the file could not be written; the value is kept in memory
  // either way.
  bool set(std::string_view key, plist::Value value);
  bool remove(std::string_view key);

  std::string filePath() const;

  // Points standard() at another file and forgets what it had read; empty
  // path: back to the user's config folder.
  static void setStandardFileForTesting(std::string filePath);

 private:
  void loadLocked() const;
  bool saveLocked() const;

  mutable std::mutex mutex_;
  std::string path_;
  mutable bool loaded_ = false;
  mutable plist::Dictionary values_;
};

// "$XDG_CONFIG_HOME/sweepora" or "<home>/.config/sweepora".
std::string userConfigFolder();

}  // namespace platform
