/*
 * Keeps key-value settings in memory, backed by one property-list file. Reads and changes take
 * mutex_ and then call loadLocked, so the file is parsed on first access. A change updates values_
 * and then has saveLocked write the whole dictionary while the mutex is still held.
 */
#include "platform/resources/user_defaults.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/fs/system_path.h"

namespace platform {
namespace stdfs = std::filesystem;

std::string userConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return (stdfs::path(xdg) / "sweepora").string();
  return (stdfs::path(homeDirectory()) / ".config" / "sweepora").string();
}

namespace {
std::string defaultFilePath() { return userConfigFolder() + "/defaults.plist"; }
}  // namespace

UserDefaults::UserDefaults(std::string filePath) : path_(std::move(filePath)) {}

// The default path is worked out once, at the first call; a later change of XDG_CONFIG_HOME has no
// effect until setStandardFileForTesting is given an empty path.
UserDefaults& UserDefaults::standard() {
  // Lives until the process ends: observers and late threads may still ask.
  static auto* defaults = new UserDefaults(defaultFilePath());
  return *defaults;
}

void UserDefaults::loadLocked() const {
  if (loaded_) return;
  // Set before reading, so a failed read also counts as loaded: values_ stays empty and the file
  // is not tried again on each access.
  loaded_ = true;
  auto root = plist::readFile(path_);
  if (root && root->dictionary()) values_ = std::move(*root->dictionary());
}

bool UserDefaults::saveLocked() const {
  // Receives the folder error instead of an exception; the result depends on writeFile alone.
  std::error_code ec;
  stdfs::create_directories(stdfs::path(path_).parent_path(), ec);
  if (plist::writeFile(path_, plist::Value(values_), plist::Format::Xml, /*privateFile=*/true)) return true;
  std::fprintf(stderr, "UserDefaults: could not write %s\n", path_.c_str());
  return false;
}

std::optional<plist::Value> UserDefaults::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  const plist::Value* v = values_.find(key);
  if (!v) return std::nullopt;
  // Copied while the lock is held, because v points into values_, which another thread may change
  // afterwards.
  return *v;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  const std::string* s = values_.string(key);
  if (!s) return std::nullopt;
  return *s;
}

bool UserDefaults::boolean(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  return values_.boolean(key).value_or(false);
}

int64_t UserDefaults::integer(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  return values_.integer(key).value_or(0);
}

bool UserDefaults::set(std::string_view key, plist::Value value) {
  std::lock_guard lock(mutex_);
  loadLocked();
  values_.set(std::string(key), std::move(value));
  return saveLocked();
}

bool UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  loadLocked();
  // Removing an absent key changes nothing, so it succeeds without a write.
  if (!values_.erase(key)) return true;
  return saveLocked();
}

std::string UserDefaults::filePath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void UserDefaults::setStandardFileForTesting(std::string filePath) {
  UserDefaults& d = standard();
  std::lock_guard lock(d.mutex_);
  d.path_ = filePath.empty() ? defaultFilePath() : std::move(filePath);
  // Clearing the flag and the values together makes the next access read the new file, with
  // nothing carried over from the old one.
  d.loaded_ = false;
  d.values_ = {};
}

}  // namespace platform
