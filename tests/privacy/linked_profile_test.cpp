// Profiles reached through links, as users and their tools lay them out: a
// linked ~/.config, a browser folder kept on another disk, a linked profile,
// $XDG_CONFIG_HOME through a link, and a browser folder linked into memory
// with its copy on disk beside it. The Privacy scan lists every trace there,
// the clean removes every one, and the links stay as they were.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "privacy/privacy_service.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyService;
using namespace privacytest;

// Entry counts of every kind node of the Chrome and Firefox rows.

class LinkedProfileTest : public CleanerTest {
 protected:
  fs::path config() const { return home() / ".config"; }
  fs::path elsewhere() const { return system_.dir().path() / "elsewhere"; }
  fs::path chromium() const { return config() / "chromium"; }
  fs::path firefox() const { return config() / "mozilla/firefox"; }
  static constexpr const char* kFirefoxProfile = "abc.default-release";

  // Chromium's and a current Firefox's profiles with traces of every kind,
  // in their own folders below ~/.config, nothing linked.
  void build() {
    for (const fs::path& folder : {config(), home() / ".mozilla", home() / "Downloads", elsewhere()})
      fs::remove_all(folder);
    env_.unset("XDG_CONFIG_HOME");
    buildChrome();
    buildFirefox();
    fs::rename(config() / "google-chrome", chromium());
    fs::create_directories(firefox().parent_path());
    fs::rename(home() / ".mozilla/firefox", firefox());
    fs::create_directories(elsewhere());
  }

  // Moves `folder` to `target` and leaves a link to it in its place.
  static void moveAndLink(const fs::path& folder, const fs::path& target) {
    fs::create_directories(target.parent_path());
    fs::rename(folder, target);
    fs::create_directory_symlink(target, folder);
  }
};

TEST_F(LinkedProfileTest, EveryTraceBehindALinkIsListedAndCleaned) {
  build();
  const Counts intact = scan();
  ASSERT_EQ(intact.size(), 16u) << "every kind of both browsers is read from the unlinked profiles";
  size_t entries = 0;
  for (const auto& [kind, count] : intact) entries += count;

  struct Layout {
    const char* name;
    std::function<void()> make;
    std::vector<fs::path> links;  // still links after the clean
  };
  const fs::path xdgLink = system_.dir().path() / "linked";
  // profile-sync-daemon keeps the profiles in memory (a folder below
  // /run/user) behind links where the browsers look, and their last state on
  // disk beside them.
  const fs::path memory = system_.dir().path() / "run/user/1000/psd";
  const Layout layouts[] = {
      {"~/.config a link", [&] { moveAndLink(config(), elsewhere() / "config"); }, {config()}},
      {"Chromium's folder a link", [&] { moveAndLink(chromium(), elsewhere() / "chromium"); }, {chromium()}},
      {"~/.config/mozilla a link",
       [&] { moveAndLink(config() / "mozilla", elsewhere() / "mozilla"); },
       {config() / "mozilla"}},
      {"Firefox's folder a link", [&] { moveAndLink(firefox(), elsewhere() / "firefox"); }, {firefox()}},
      {"both profiles links",
       [&] {
         moveAndLink(chromium() / "Default", elsewhere() / "Default");
         moveAndLink(firefox() / kFirefoxProfile, elsewhere() / kFirefoxProfile);
       },
       {chromium() / "Default", firefox() / kFirefoxProfile}},
      {"$XDG_CONFIG_HOME through a link",
       [&] {
         fs::rename(config(), elsewhere() / "config");
         fs::create_directory_symlink(elsewhere(), xdgLink);
         env_.set("XDG_CONFIG_HOME", (xdgLink / "config").string());
       },
       {xdgLink}},
      {"profile-sync-daemon",
       [&] {
         fs::copy(chromium(), config() / "chromium-backup", fs::copy_options::recursive);
         moveAndLink(chromium(), memory / "tester-chromium");
         const fs::path profile = firefox() / kFirefoxProfile;
         fs::copy(profile, firefox() / (std::string(kFirefoxProfile) + "-backup"), fs::copy_options::recursive);
         moveAndLink(profile, memory / (std::string("tester-firefox-") + kFirefoxProfile));
       },
       {chromium(), firefox() / kFirefoxProfile}},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.name);
    build();
    layout.make();
    const Counts listed = scan();
    EXPECT_EQ(listed, intact);
    if (listed != intact) continue;

    for (size_t ci : {kChrome, kFirefox})
      for (const auto& node : category(ci).files)
        if (!node->children.empty()) checkKind(ci, *PrivacyService::bowserList(node->name));
    const auto result = PrivacyService::clean();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->failed, 0);
    EXPECT_EQ(result->count, static_cast<int64_t>(entries));

    // Every store is still there, and holds nothing of what was cleaned.
    Counts empty = intact;
    for (auto& [kind, count] : empty) count = 0;
    EXPECT_EQ(scan(), empty);
    for (const fs::path& link : layout.links) EXPECT_TRUE(fs::is_symlink(link)) << link;
    env_.unset("XDG_CONFIG_HOME");
  }
}

}  // namespace
