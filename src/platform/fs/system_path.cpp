/*
 * Resolves built-in locations and the user's home folder, with two overrides, kept in globals
 * behind one mutex, that can redirect them. The overrides are read on each call, so a change shows
 * in later calls but not in strings already returned.
 */
#include "platform/fs/system_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex gMutex;
std::string gRoot = "/";
std::string gHomeOverride;

std::string passwdField(bool wantHome) {
  long bufSize = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(bufSize > 0 ? static_cast<size_t>(bufSize) : 16384);
  passwd pw{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) != 0 || result == nullptr) return {};
  // The fields of `pw` point into `buf`, so the chosen one is copied before the buffer goes.
  return wantHome ? std::string(pw.pw_dir ? pw.pw_dir : "") : std::string(pw.pw_name ? pw.pw_name : "");
}

std::string withoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string canonicalOrSame(const std::string& p) {
  std::error_code ec;
  auto canon = std::filesystem::weakly_canonical(p, ec);
  // A path that cannot be resolved is kept as given.
  return ec ? p : canon.string();
}

}  // namespace

std::string systemPath(std::string_view absolutePath) {
  std::lock_guard lock(gMutex);
  if (gRoot == "/" || absolutePath.empty() || absolutePath.front() != '/') return std::string(absolutePath);
  // Root "/tmp/t/" and "/var/log" give "/tmp/t/var/log", without a doubled slash.
  return withoutTrailingSlash(gRoot) + std::string(absolutePath);
}

std::string homeDirectory() {
  {
    std::lock_guard lock(gMutex);
    if (!gHomeOverride.empty()) return gHomeOverride;
  }
  std::string home;
  // An empty HOME counts as unset.
  if (const char* env = std::getenv("HOME"); env && *env) home = env;
  if (home.empty()) home = passwdField(true);
  if (home.empty()) home = "/";
  return withoutTrailingSlash(canonicalOrSame(home));
}

std::string userName() { return passwdField(false); }

void setSystemRootForTesting(std::string root) {
  std::lock_guard lock(gMutex);
  gRoot = root.empty() ? "/" : std::move(root);
}

void setHomeDirectoryForTesting(std::string home) {
  std::lock_guard lock(gMutex);
  // Resolved here once; an empty argument ends the override.
  gHomeOverride = home.empty() ? std::string() : withoutTrailingSlash(canonicalOrSame(home));
}

}  // namespace platform
