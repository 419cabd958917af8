// A profile folder swapped between a scan and its clean, as profile-sync-daemon
// does when it starts: the profile moved aside and a link to another profile,
// or another folder, put in its place. The clean works only in the folder the
// scan read: what stands in its place now is left byte for byte as it was,
// and every scanned entry fails, with the reason in one log line.
#include <gtest/gtest.h>

#include <sstream>

#include "privacy/privacy_service.h"
#include "privacy_fixture.h"

namespace {

using privacy::PrivacyService;
using namespace privacytest;

class SwappedProfileTest : public CleanerTest {
 protected:
  fs::path elsewhere() const { return system_.dir().path() / "elsewhere"; }
  fs::path chromium() const { return home() / ".config/chromium/Default"; }

  // Chromium's profile and Firefox's, with traces of every kind.
  void build() {
    for (const fs::path& folder : {home() / ".config", home() / ".mozilla", home() / "Downloads", elsewhere()})
      fs::remove_all(folder);
    buildChrome();
    buildFirefox();
    fs::rename(home() / ".config/google-chrome", home() / ".config/chromium");
    fs::create_directories(elsewhere());
  }
};

std::vector<std::string> linesWith(const std::string& printed, const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);)
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

TEST_F(SwappedProfileTest, TheCleanLeavesAloneWhatStandsWhereTheScannedProfileWas) {
  struct Swap {
    const char* name;
    bool link;          // a link to the other profile, else the other profile moved in
    const char* why;    // in the log line
  };
  const Swap swaps[] = {
      {"a link to another profile", true, "a link since the scan, no longer the folder it read"},
      {"another profile moved into its place", false, "another folder than the one the scan read"},
  };
  for (size_t ci : {kChrome, kFirefox}) {
    for (const auto& swap : swaps) {
      SCOPED_TRACE(std::string(ci == kChrome ? "Chromium: " : "Firefox: ") + swap.name);
      build();
      const fs::path profile = ci == kChrome ? chromium() : firefoxProfile();
      // Profile B: the same traces in a folder of its own.
      const fs::path other = elsewhere() / "B";
      fs::copy(profile, other, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      const std::string scannedPath = fs::canonical(profile).string();

      scan();
      int64_t listed = 0;
      for (const auto& node : category(ci).files) {
        if (node->children.empty()) continue;
        listed += static_cast<int64_t>(node->children.size());
        checkKind(ci, *PrivacyService::bowserList(node->name));
      }
      ASSERT_GT(listed, 0);

      const fs::path aside = profile.string() + "-scanned";
      fs::rename(profile, aside);
      if (swap.link)
        fs::create_directory_symlink(other, profile);
      else
        fs::rename(other, profile);
      const fs::path standing = swap.link ? other : profile;
      const TreeSnapshot standingBefore = snapshot(standing);
      const TreeSnapshot asideBefore = snapshot(aside);
      const TreeSnapshot downloadsBefore = snapshot(home() / "Downloads");

      testing::internal::CaptureStdout();
      const auto result = ci == kChrome ? PrivacyService::cleanChrome(ci) : PrivacyService::cleanFirefox(ci);
      const std::string printed = testing::internal::GetCapturedStdout();
      ASSERT_TRUE(result);
      EXPECT_EQ(*result, (PrivacyService::CleanResult{.failed = listed}));
      EXPECT_EQ(snapshot(standing), standingBefore) << "the profile standing in its place was changed";
      EXPECT_EQ(snapshot(aside), asideBefore);
      EXPECT_EQ(snapshot(home() / "Downloads"), downloadsBefore);
      EXPECT_EQ(fs::is_symlink(profile), swap.link);

      const auto lines = linesWith(printed, "left alone: " + scannedPath + " (");
      EXPECT_EQ(lines.size(), 1u) << printed;
      for (const auto& line : lines) EXPECT_NE(line.find(swap.why), std::string::npos) << line;
      // Still listed, still checked: nothing of them went.
      int64_t stillChecked = 0;
      for (const auto& node : category(ci).files)
        for (const auto& entry : node->children) stillChecked += entry->checked == model::kChecked;
      EXPECT_EQ(stillChecked, listed);
    }
  }
}

}  // namespace
