// Which applications are offered, and which Library items are their
// leftovers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "uninstall/uninstall_folder_info.h"
#include "uninstall_fixture.h"

namespace {

using uninstall::UninstallFolderInfo;
using Paths = std::vector<std::string>;
namespace stdfs = std::filesystem;

class ApplicationSearch : public uninstalltest::UninstallFixture {
 protected:
  Paths leftoversOf(const std::string& appName) {
    auto found = UninstallFolderInfo::matchAppInfoList(applications(), appName);
    return {found.begin(), found.end()};
  }
};

TEST_F(ApplicationSearch, OffersVisibleAppFoldersAtTheTopLessProtectedNames) {
  const struct {
    const char* name;
    bool folder;
    bool offered;
  } cases[] = {
      {"Editor.app", true, true},
      {"mail.app", true, true},              // protection is case-sensitive
      {"Mail.app", true, false},             // protected
      {"Utilities", true, false},            // protected, and no bundle
      {"Readme.app", false, false},          // a plain file named like an application
      {"My.application", true, false},       // ".app" inside the name is no extension
      {"Tool.APP", true, false},             // the extension is case-sensitive
      {".Hidden.app", true, false},          // hidden
      {"Mail.app.backup.app", true, true},   // only a whole protected name is protected
  };
  Paths expected;
  for (const auto& c : cases) {
    if (c.folder) {
      makeApp(c.name);
    } else {
      writeFile(applications() + "/" + c.name, 10);
    }
    if (c.offered) expected.push_back(c.name);
  }
  makeBundle(applications() + "/Sub", "Inner.app");  // not at the top
  stdfs::create_directory_symlink(applications() + "/Editor.app", applications() + "/Link.app");

  Paths names = UninstallFolderInfo::getAppPaths();
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST_F(ApplicationSearch, NoApplicationsFolderOffersNothing) {
  stdfs::remove_all(applications());
  EXPECT_TRUE(UninstallFolderInfo::getAppPaths().empty());
}

TEST_F(ApplicationSearch, FindsLeftoversByIdentifierDottedAndByExactName) {
  makeApp("Editor.app", {.identifier = "com.acme.editor"});
  const std::string lib = root() + "/Library";
  const std::string user = home() + "/Library";
  const std::string shared = root() + "/Users/Shared";
  const struct {
    std::string path;
    bool folder;
    bool found;
  } cases[] = {
      {lib + "/Preferences/com.acme.editor.plist", false, true},          // identifier followed by "."
      {lib + "/LaunchDaemons/x.com.acme.editor.helper.plist", false, true},  // ... anywhere in the name
      {user + "/Saved Application State/com.acme.editor.savedState", true, true},
      {user + "/Containers/com.acme.editor", true, true},                   // the identifier exactly
      {user + "/WebKit/com.acme.editor", true, true},
      {user + "/Application Support/Editor", true, true},                   // the name exactly
      {shared + "/My Editor Files", true, true},                            // the name anywhere, shared folder only
      {user + "/Preferences/com.acme.editorx.plist", false, false},         // key not followed by "."
      {user + "/Application Support/editor", true, false},                  // case differs
      {user + "/Application Support/Editor Pro", true, false},              // more than the name
      {user + "/Preferences/.com.acme.editor.plist", false, false},         // hidden
      {user + "/Caches/com.acme.editor", true, false},                      // not a searched folder
      {lib + "/Application Support/Editor", true, false},                   // not a searched folder
      {user + "/Containers/Other/com.acme.editor", true, false},            // not a direct child
  };
  Paths expected;
  for (const auto& c : cases) {
    if (c.folder) {
      makeFolder(c.path);
      writeFile(c.path + "/inside", 1);
    } else {
      writeFile(c.path, 1);
    }
    if (c.found) expected.push_back(c.path);
  }
  // A link counts when its target exists.
  stdfs::create_symlink(lib + "/Preferences/missing", user + "/Preferences/com.acme.editor.gone.plist");
  stdfs::create_symlink(lib + "/Preferences/com.acme.editor.plist", user + "/Preferences/com.acme.editor.link");
  expected.push_back(user + "/Preferences/com.acme.editor.link");

  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(leftoversOf("Editor.app"), expected);
}

TEST_F(ApplicationSearch, KeysWithoutPrefixMatchExactlyOrInTheSharedFolder) {
  // An identifier without any known prefix is searched like a name.
  makeApp("Plain.app", {.identifier = "acme-plain", .format = platform::plist::Format::Binary});
  const std::string user = home() + "/Library";
  writeFile(user + "/Preferences/acme-plain", 1);
  writeFile(user + "/Preferences/acme-plain.plist", 1);  // no dotted test without a prefix
  writeFile(root() + "/Users/Shared/acme-plain.cache", 1);
  writeFile(root() + "/Users/Shared/Plainly", 1);
  Paths expected{root() + "/Users/Shared/Plainly", root() + "/Users/Shared/acme-plain.cache",
                 user + "/Preferences/acme-plain"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(leftoversOf("Plain.app"), expected);
}

TEST_F(ApplicationSearch, WhatDoesNotOpenAsABundleHasNoLeftovers) {
  writeFile(home() + "/Library/Application Support/Ghost", 1);
  writeFile(applications() + "/Flat.app", 1);
  writeFile(home() + "/Library/Application Support/Flat", 1);
  EXPECT_TRUE(leftoversOf("Ghost.app").empty());
  EXPECT_TRUE(leftoversOf("Flat.app").empty());
}

TEST_F(ApplicationSearch, AnEmptyIdentifierFindsNothingAndTheNameStillDoes) {
  makeApp("Blank.app", {.identifier = ""});
  writeFile(root() + "/Users/Shared/anything", 1);
  writeFile(home() + "/Library/Preferences/Blank", 1);
  EXPECT_EQ(leftoversOf("Blank.app"), Paths{home() + "/Library/Preferences/Blank"});
}

TEST_F(ApplicationSearch, NameKeyLosesEveryApp) {
  const struct {
    const char* name;
    const char* key;
  } cases[] = {
      {"Editor.app", "Editor"},
      {"My.application.app", "Mylication"},
      {"Twice.app.app", "Twice"},
      {".app", ""},
      {"Tool.APP", "Tool.APP"},
  };
  for (const auto& c : cases) EXPECT_EQ(UninstallFolderInfo::nameKey(c.name), c.key) << c.name;
}

TEST_F(ApplicationSearch, ChromeLeftoversAreTheExistingFixedLocationsInOrder) {
  EXPECT_TRUE(UninstallFolderInfo::getChromeInfoList().empty());
  const std::string user = home() + "/Library";
  writeFile(user + "/WebKit/com.google.Chrome/data", 1);
  writeFile(user + "/Application Support/Google/Chrome/Default/History", 1);
  writeFile(user + "/Preferences/com.google.Chrome.plist", 1);
  EXPECT_EQ(UninstallFolderInfo::getChromeInfoList(),
            (Paths{user + "/Preferences/com.google.Chrome.plist", user + "/Application Support/Google/Chrome",
                   user + "/WebKit/com.google.Chrome"}));
  EXPECT_EQ(UninstallFolderInfo::getChromeInfoList(9).size(), 2u);  // without the WebKit row
}

}  // namespace
