#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "model/app_module_service.h"
#include "model/catalogue_loader.h"
#include "model/module_index.h"
#include "model/services.h"
#include "platform/core/dispatch.h"
#include "platform/fs/system_path.h"
#include "platform/fs/url.h"
#include "platform/resources/bundle.h"
#include "support/temp_dir.h"

namespace {

using namespace model;
using platform::plist::Array;
using platform::plist::Dictionary;
using platform::plist::Value;
namespace fs = std::filesystem;

std::string fileUrl(const std::string& path, std::string_view rest = "") {
  return "file://" + platform::percentEncodePath(path) + std::string(rest);
}

Dictionary category(std::string title, std::initializer_list<Dictionary::Entry> extra = {}) {
  Dictionary d{{"title", title}, {"image", "Img"}, {"description", "Desc"}};
  for (const auto& [k, v] : extra) d.set(k, v);
  return d;
}

Dictionary module(std::string title, std::string tab = "Tab") {
  return Dictionary{{"title", title},
                    {"image", "Img"},
                    {"tab", tab},
                    {"description", "Desc"},
                    {"features", Array{Dictionary{{"image", "F"}, {"description", "Feature"}}}}};
}

// A fake system whose home folder holds a space and a symlinked component,
// and a bundle folder written by the test.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::dispatch::drainMain();  // this thread is the main queue
    home = system.dir().makeDir("my home").string();
    fs::create_directories(home + "/real");
    fs::create_symlink(home + "/real", home + "/link");
    platform::setHomeDirectoryForTesting(home);
    fs::create_directories(system.root() / "var" / "log");
    fs::create_directories(system.root() / "run");
    fs::create_symlink(system.root() / "run", system.root() / "var" / "run");

    bundle = system.dir().makeDir("bundle").string();
    platform::Bundle::setMainResourcePathForTesting(bundle);
    writeInfo("Test");
    AppModuleService::resetForTesting();
  }
  void TearDown() override {
    AppModuleService::resetForTesting();
    platform::Bundle::setMainResourcePathForTesting("");
  }

  void writeInfo(const std::string& fileName) {
    ASSERT_TRUE(platform::plist::writeFile(bundle + "/Info.plist", Dictionary{{"File Name", fileName}},
                                           platform::plist::Format::Xml));
  }
  void writeCatalogue(const Value& root, platform::plist::Format format = platform::plist::Format::Xml) {
    ASSERT_TRUE(platform::plist::writeFile(bundle + "/TestModules.plist", root, format));
  }

  testsupport::FakeSystem system;
  std::string home, bundle;
};

TEST_F(CatalogueTest, LoadsModulesInFileOrderWithTheirDefaults) {
  Dictionary full = module("Full");
  full.set("categories", Array{category("Plain"),
                               category("Odd kinds", {{"size", "12"}, {"state", "1"}, {"type", 5}}),
                               category("Set", {{"size", 12}, {"state", -1}, {"type", "Mail"}})});
  Dictionary notArray = module("Not an array");
  notArray.set("categories", "x");
  writeCatalogue(Array{full, module("Header", "Header"), notArray}, platform::plist::Format::Binary);

  EXPECT_EQ(AppModuleService::fileName(), "Test");
  const auto& modules = AppModuleService::appModules();
  ASSERT_EQ(modules.size(), 3u);
  EXPECT_EQ(modules[0].title, "Full");
  EXPECT_TRUE(modules[1].isHeader());
  ASSERT_EQ(modules[0].features.size(), 1u);
  EXPECT_EQ(modules[0].features[0].description, "Feature");
  // Missing or non-array categories load as an empty list, never an absent one.
  ASSERT_TRUE(modules[1].categories && modules[2].categories);
  EXPECT_TRUE(modules[1].categories->empty());
  EXPECT_TRUE(modules[2].categories->empty());

  const auto& cats = *modules[0].categories;
  ASSERT_EQ(cats.size(), 3u);
  for (const Category& c : cats) {
    EXPECT_TRUE(c.files.empty());
    EXPECT_FALSE(c.realImage);
    EXPECT_FALSE(c.finder);
  }
  EXPECT_EQ(cats[0].url, (FolderUrl{"", "Folder", 0}));
  EXPECT_TRUE(cats[0].urls.empty());
  EXPECT_EQ(cats[0].type, "Folder");
  EXPECT_EQ(cats[1].size, 0);
  EXPECT_EQ(cats[1].state, 0);
  EXPECT_EQ(cats[1].type, "Folder");
  EXPECT_EQ(cats[2].size, 12);
  EXPECT_EQ(cats[2].state, -1);
  EXPECT_EQ(cats[2].type, "Mail");
}

TEST_F(CatalogueTest, LocationFormsExpandTheHomeFolderAndComeOutCanonical) {
  Dictionary tilde{{"url", "file://~/link/sub/"}, {"type", "Children"}, {"checked", 1}};
  Dictionary file{{"url", "file:///var/run/x.log"}, {"type", "File"}, {"checked", 1}};
  const std::string encodedHome = fileUrl(home);
  ASSERT_NE(encodedHome.find("my%20home"), std::string::npos);

  struct Case {
    const char* name;
    Dictionary category;
    FolderUrl url;
    std::vector<FolderUrl> urls;
  };
  const Case cases[] = {
      {"string below home", category("a", {{"url", "file://~/Library/Caches/"}}),
       {encodedHome + "/Library/Caches/", "Folder", 0}, {}},
      {"dictionary through a symlink", category("b", {{"url", tilde}}),
       {encodedHome + "/real/sub/", "Children", 1}, {}},
      {"marker twice", category("c", {{"url", "file://~/Mfile://~/N"}}),
       {encodedHome + "/Mfile:" + platform::percentEncodePath(home) + "/N", "Folder", 0}, {}},
      {"built-in location below the system root", category("d", {{"url", "file:///var/log/"}}),
       {fileUrl(system.root().string(), "/var/log/"), "Folder", 0}, {}},
      {"url of another kind", category("e", {{"url", 5}}), {"", "Folder", 0}, {}},
      {"urls of strings", category("f", {{"urls", Array{"file://~/x/", "file:///var/log/"}}}),
       {"", "Folder", 0},
       {{encodedHome + "/x/", "Folder", 0}, {fileUrl(system.root().string(), "/var/log/"), "Folder", 0}}},
      {"urls of dictionaries", category("g", {{"urls", Array{tilde, file}}}),
       {"", "Folder", 0},
       {{encodedHome + "/real/sub/", "Children", 1}, {fileUrl(system.root().string(), "/run/x.log"), "File", 1}}},
      {"mixed urls are dropped", category("h", {{"urls", Array{"file://~/x/", tilde}}}), {"", "Folder", 0}, {}},
      {"urls of other values are dropped", category("i", {{"urls", Array{1, 2}}}), {"", "Folder", 0}, {}},
  };
  Dictionary m = module("M");
  Array cats;
  for (const Case& c : cases) cats.push_back(c.category);
  m.set("categories", cats);
  writeCatalogue(Array{m});

  const auto& loaded = *AppModuleService::appModules()[0].categories;
  ASSERT_EQ(loaded.size(), std::size(cases));
  for (size_t i = 0; i < loaded.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(loaded[i].url, cases[i].url);
    EXPECT_EQ(loaded[i].urls, cases[i].urls);
  }
  // What the helper gets back from a location is the real path.
  EXPECT_EQ(Services::handleString(loaded[1].url.url), home + "/real/sub/");
}

TEST_F(CatalogueTest, UpdateModuleURLEncodesTheHomeAndLeavesOtherStrings) {
  EXPECT_EQ(AppModuleService::updateModuleURL("file://~/"), fileUrl(home, "/"));
  EXPECT_EQ(AppModuleService::updateModuleURL("file:///etc/"), "file:///etc/");
  EXPECT_EQ(AppModuleService::updateModuleURL(""), "");
}

TEST_F(CatalogueTest, DamagedCataloguesAreReportedNotLoaded) {
  Dictionary noTab = module("No tab");
  noTab.erase("tab");
  Dictionary badFeature = module("Bad feature");
  badFeature.set("features", Array{"not a dictionary"});
  Dictionary untitled = module("Untitled category");
  untitled.set("categories", Array{Dictionary{{"image", "I"}, {"description", "D"}}});
  Dictionary badCategory = module("Bad category");
  badCategory.set("categories", Array{3});

  struct Case {
    const char* name;
    Value root;
    const char* mentions;
  };
  const Case cases[] = {
      {"root not an array", Dictionary{}, "root"},
      {"module not a dictionary", Array{"x"}, "module 0"},
      {"missing tab", Array{noTab}, "\"tab\""},
      {"feature not a dictionary", Array{badFeature}, "feature 0"},
      {"category without title", Array{untitled}, "\"title\""},
      {"category not a dictionary", Array{badCategory}, "category 0"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parseCatalogue(c.root, &error)) << c.name;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": " << error;
  }

  std::string error;
  platform::Bundle b(bundle);
  EXPECT_FALSE(loadCatalogue(b, "Test", &error));  // not written yet
  EXPECT_NE(error.find("TestModules.plist"), std::string::npos);
  system.dir().writeFile("bundle/TestModules.plist", "<plist><array><dict>");
  EXPECT_FALSE(loadCatalogue(b, "Test", &error));
}

TEST(HandleStringTest, TurnsFileURLStringsIntoPaths) {
  struct Case {
    const char* input;
    std::string expected;
  };
  const Case cases[] = {
      {"file:///Users/a/My%20File.txt", "/Users/a/My File.txt"},
      {"file:///a/caf%C3%A9", "/a/caf\xC3\xA9"},
      {"file:///a/%FF%FEname", "/a/\xFF\xFEname"},  // not UTF-8: kept byte for byte
      {"file:///a/%25done", "/a/%done"},
      {"file:///a/%2520", "/a/%20"},
      {"/plain/path", "/plain/path"},
      {"file:///a/file://b", "/a/b"},  // every "file://" goes
      {"file:///a/50%", ""},
      {"file:///a/%zz", ""},
      {"file:///a/%00", ""},  // NUL never names a file
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Services::handleString(c.input), c.expected) << c.input;
}

// The catalogue and Info.plist that ship with the application.
class ShippedResourcesTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    platform::Bundle::setMainResourcePathForTesting(SWEEPORA_SOURCE_DIR "/resources");
    AppModuleService::resetForTesting();
  }
};

TEST_F(ShippedResourcesTest, InfoPlistNamesTheEdition) {
  auto main = platform::Bundle::main();
  EXPECT_EQ(AppModuleService::fileName(), "Sweepora");
  auto distribution = main.infoString("DistributionName");
  ASSERT_TRUE(distribution);
  EXPECT_EQ(distribution->find("abc"), std::string::npos);
  EXPECT_EQ(main.infoString("CFBundleShortVersionString"), "1.2");
  EXPECT_TRUE(main.infoString("CFBundleVersion"));
  EXPECT_EQ(main.infoString("CFBundleIdentifier"), "com.Vorstane.Sweepora");
}

TEST_F(ShippedResourcesTest, CatalogueHoldsTheTwelveSidebarEntries) {
  namespace mi = module_index;
  const auto& modules = AppModuleService::appModules();
  ASSERT_EQ(static_cast<int64_t>(modules.size()), mi::kCount);
  for (int64_t i = 0; i < mi::kCount; ++i)
    EXPECT_EQ(modules[i].isHeader(), i == mi::kFirstHeader || i == mi::kSecondHeader) << i;
  for (const auto& [index, name] : mi::kModules) {
    const Module& m = modules[index];
    EXPECT_EQ(m.title, name);
    EXPECT_FALSE(m.image.empty()) << name;
    EXPECT_FALSE(m.description.empty()) << name;
    EXPECT_FALSE(m.features.empty()) << name;
  }

  // Scan-all rows: one per scanning module, in sidebar order.
  std::vector<std::string> rows;
  for (const Category& c : *modules[mi::kSystemStatus].categories) rows.push_back(c.title);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_NE(rows[5].find("Uninstaller"), std::string::npos);
  rows[5] = "Uninstall";
  EXPECT_EQ(rows, (std::vector<std::string>{"Junk File", "Clutter", "LargeAndOld File", "Duplicate", "Similar",
                                            "Uninstall", "Extensions", "Privacy"}));

  // Every location is absolute and expanded; none is left with "~".
  for (int64_t index : {mi::kJunkFile, mi::kExtensions}) {
    for (const Category& c : *modules[index].categories) {
      std::vector<FolderUrl> all = c.urls;
      if (!c.url.url.empty()) all.push_back(c.url);
      EXPECT_FALSE(all.empty()) << c.title;
      for (const FolderUrl& u : all) {
        EXPECT_EQ(u.url.rfind("file:///", 0), 0u) << c.title << ": " << u.url;
        EXPECT_EQ(u.url.find('~'), std::string::npos) << c.title << ": " << u.url;
      }
    }
  }

  std::map<std::string, FolderUrl> clutter;
  for (const Category& c : *modules[mi::kClutter].categories) clutter[c.type] = c.url;
  ASSERT_EQ(clutter.size(), 3u);
  EXPECT_EQ(clutter["Mail"].url, fileUrl(home, "/Library/Mail/"));
  EXPECT_EQ(clutter["iTunes"].url, fileUrl(home, "/Library/Application%20Support/MobileSync/Backup/"));
  EXPECT_TRUE(clutter.count("Localization"));

  EXPECT_EQ(modules[mi::kLargeAndOldFile].categories->size(), 4u);
  // The Extensions scan reports k/5 after its k-th category.
  EXPECT_EQ(modules[mi::kExtensions].categories->size(), 5u);
  std::vector<std::string> browsers;
  for (const Category& c : *modules[mi::kPrivacy].categories) browsers.push_back(c.title);
  EXPECT_EQ(browsers, (std::vector<std::string>{"Google Chrome", "Firefox", "Safari"}));
  for (int64_t index : {mi::kDuplicate, mi::kSimilar, mi::kUninstall, mi::kShredder})
    EXPECT_TRUE(modules[index].categories->empty()) << index;
}

}  // namespace
