#include "platform/resources/bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/temp_dir.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.makeDir("share/sweepora").string();
    ASSERT_TRUE(plist::writeFile(root + "/Info.plist",
                                 plist::Dictionary{{"File Name", "Demo"}, {"Count", 3}}, plist::Format::Xml));
    dir.writeFile("share/sweepora/DemoModules.plist", "x");
    fs::create_directories(root + "/fr.lproj");
    ASSERT_TRUE(plist::writeFile(root + "/fr.lproj/English.strings",
                                 plist::Dictionary{{"Cancel", "Annuler"}, {"Number", 5}}, plist::Format::Xml));
  }
  void TearDown() override { Bundle::setMainResourcePathForTesting(""); }

  testsupport::TempDir dir;
  std::string root;
};

TEST_F(BundleTest, FindsResourcesAndInfoValues) {
  Bundle b(root);
  EXPECT_EQ(b.pathForResource("DemoModules", "plist"), root + "/DemoModules.plist");
  EXPECT_EQ(b.pathForResource("fr", "lproj"), root + "/fr.lproj");  // folders count
  EXPECT_EQ(b.pathForResource("Missing", "plist"), "");
  EXPECT_EQ(b.pathForResource("", "plist"), "");

  EXPECT_EQ(b.infoString("File Name"), "Demo");
  EXPECT_EQ(b.infoString("Count"), std::nullopt);  // not a string
  EXPECT_EQ(b.infoValue("Count")->integer(), 3);
  EXPECT_EQ(b.infoValue("Missing"), std::nullopt);
}

TEST_F(BundleTest, ImagesAreFoundByNameInTheImagesFolderOnly) {
  dir.writeFile("share/sweepora/images/App_Cache.png", "p");
  dir.writeFile("share/sweepora/images/.png", "p");
  dir.writeFile("share/sweepora/Loose.png", "p");  // beside the images folder: not a picture
  dir.writeFile("share/sweepora/images/sub/Deep.png", "p");
  Bundle::setMainResourcePathForTesting(root);

  const struct {
    const char* name;
    std::string expected;
  } cases[] = {
      {"App_Cache", root + "/images/App_Cache.png"},
      {"Missing", ""},
      {"Loose", ""},
      {"", ""},
      {"sub/Deep", ""},           // a name, not a path
      {"../Loose", ""},
      {".", ""},
      {"App_Cache.png", ""},      // the extension is the bundle's to add
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IconRef image = Bundle::imageNamed(c.name);
    EXPECT_EQ(image.filePath, c.expected);
    if (c.expected.empty()) {
      EXPECT_TRUE(image.empty());
    }
  }
}

TEST_F(BundleTest, PicturesNameTheirThemeIconsAndPreferTheDrawing) {
  dir.writeFile("share/sweepora/images/Chrome.svg", "<svg/>");
  dir.writeFile("share/sweepora/images/Chrome.png", "p");
  dir.writeFile("share/sweepora/images/CPU.png", "p");
  dir.writeFile("share/sweepora/images/Own.svg", "<svg/>");
  Bundle::setMainResourcePathForTesting(root);

  const struct {
    const char* name;
    std::string file;
    std::string theme;
    std::vector<std::string> more;
  } cases[] = {
      {"Chrome", root + "/images/Chrome.svg", "google-chrome", {"chromium", "web-browser"}},
      {"CPU", root + "/images/CPU.png", "", {}},        // the bundle's only
      {"Folder", "", "folder", {}},                     // listed, no drawing here
      {"Own", root + "/images/Own.svg", "", {}},        // a drawing the table does not list
      {"Unlisted", "", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IconRef image = Bundle::imageNamed(c.name);
    EXPECT_EQ(image.filePath, c.file);
    EXPECT_EQ(image.themeName, c.theme);
    EXPECT_EQ(image.moreThemeNames, c.more);
  }
}

TEST_F(BundleTest, LocalizedStringsFallBackToTheKey) {
  auto fr = Bundle(root).localizationBundle("fr");
  ASSERT_TRUE(fr);
  EXPECT_EQ(fr->resourcePath(), root + "/fr.lproj");

  struct Case {
    const char* key;
    const char* table;
    const char* expected;
  };
  const Case cases[] = {
      {"Cancel", "English", "Annuler"},
      {"Unknown", "English", "Unknown"},     // no entry
      {"Number", "English", "Number"},       // entry is not a string
      {"Cancel", "Englsih", "Cancel"},       // no such table
  };
  for (const Case& c : cases) EXPECT_EQ(fr->localizedString(c.key, c.table), c.expected) << c.key << "/" << c.table;

  EXPECT_FALSE(Bundle(root).localizationBundle("de"));
  EXPECT_FALSE(Bundle::atPath(root + "/nowhere"));
}

TEST_F(BundleTest, MainBundleComesFromTheExecutableUnlessATestSetsIt) {
  char exe[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  fs::path expected = fs::weakly_canonical(fs::path(exe).parent_path() / ".." / "share" / "sweepora");
  EXPECT_EQ(Bundle::main().resourcePath(), expected.string());

  Bundle::setMainResourcePathForTesting(root);
  EXPECT_EQ(Bundle::main().infoString("File Name"), "Demo");
  Bundle::setMainResourcePathForTesting("");
  EXPECT_EQ(Bundle::main().resourcePath(), expected.string());
}

}  // namespace
