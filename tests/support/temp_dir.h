#pragma once
// A fresh temporary folder for one test, removed with everything below it.
// Tests build their fake home, system root and fixtures in here.
#include <filesystem>
#include <string>
#include <string_view>

#include "support/scoped_env.h"

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

  // Creates parent folders as needed; returns the full path.
  std::filesystem::path writeFile(std::string_view relative, std::string_view content = {}) const;
  std::filesystem::path makeDir(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

// Points the platform's system root and home folder at folders below a
// temporary folder for the lifetime of the object, and back on destruction.
// An inherited $XDG_CONFIG_HOME is cleared meanwhile: the browsers' folders
// and the settings follow it, and it would lead below the real home.
class FakeSystem {
 public:
  FakeSystem();
  ~FakeSystem();
  const TempDir& dir() const { return dir_; }
  std::filesystem::path root() const { return dir_.path() / "root"; }
  std::filesystem::path home() const { return dir_.path() / "home" / "tester"; }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

}  // namespace testsupport
