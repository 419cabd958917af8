#pragma once
// The shipped bundle as another edition: a copy of the source tree's
// resources/ in a temporary folder whose Info.plist "File Name" is `edition`,
// with the edition's own tables renamed to match ("<edition>Modules.plist",
// "<edition>Setting.plist", "<edition>UI.plist"). While alive it is the main
// bundle; the page statics are reset when it comes and when it goes, and the
// main bundle goes back to the one before. Main queue's thread only.
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace pagetest {

class FixtureBundle {
 public:
  explicit FixtureBundle(const std::string& edition);
  ~FixtureBundle();
  FixtureBundle(const FixtureBundle&) = delete;
  FixtureBundle& operator=(const FixtureBundle&) = delete;

  std::filesystem::path path() const { return dir_.path() / "bundle"; }

  // The shipped bundle in the source tree.
  static std::filesystem::path shippedResources();

 private:
  testsupport::TempDir dir_;
  std::string previous_;
};

}  // namespace pagetest
