/*
 * Runs the application junk scan over made-up mail stores, device backups and applications, and
 * checks what ends up in each category. A test writes its files below a temporary home or root,
 * passes typed categories to scan() and reads the record that comes back: the filled categories,
 * the posted shares and the progress texts. The language settings are shared by the whole process,
 * so the fixture sets them before each test and clears them afterwards, while the language tests
 * replace them case by case.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/resources/bundle.h"
#include "platform/resources/plist.h"
#include "scanner_harness.h"
#include "scanners/application_junk_service.h"

namespace {

namespace plist = platform::plist;
using scanners::ApplicationJunkService;
using scannertest::location;
using scannertest::makeFile;
using scannertest::names;
using scannertest::numberedInOrder;
using Strings = std::vector<std::string>;

// Builds a category with its type as the title too. The title is copied first, because the type is
// moved from on the next line.
model::Category typed(std::string type, model::FolderUrl url = {}) {
  model::Category category;
  category.title = type;
  category.type = std::move(type);
  category.url = std::move(url);
  return category;
}

// Creates the parent folders as needed. A failed ASSERT in here ends only this helper, and the
// calling test goes on.
void writePlist(const std::filesystem::path& path, plist::Dictionary root) {
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(plist::writeFile(path.string(), plist::Value(std::move(root)), plist::Format::Xml));
}

// Folders are read in no fixed order, so lists are compared sorted wherever that order could show.
Strings sorted(Strings s) {
  std::sort(s.begin(), s.end());
  return s;
}

class ClutterScan : public scannertest::ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    // Fixed languages keep the results independent of the machine's own locale.
    ApplicationJunkService::setLanguageSettingsForTesting(
        scanners::LanguageSettings{.preferredLanguages = {"en-US"}, .currentLocale = "en_US_POSIX"});
  }
  void TearDown() override {
    // Clears the override, so that no later test in the process inherits these languages.
    ApplicationJunkService::setLanguageSettingsForTesting(std::nullopt);
    ScannerTest::TearDown();
  }
  scannertest::ScanRecord scan(std::vector<model::Category> categories) {
    auto record = scanModule(ApplicationJunkService::scan, ApplicationJunkService::moduleIndex, std::move(categories));
    return record;
  }
  // A mail store below a folder whose own path holds "Attachments": only the
  // part below an account folder may decide.
  std::filesystem::path mail(std::string_view relative = {}) const { return home("Attachments/Mail") / relative; }
};

// ---- Mail ----

TEST_F(ClutterScan, MailListsAttachmentFilesOfEveryAccount) {
  // Keys are told apart by case: "MailAccountDirectories" counts here and "AccountDirectories" in
  // the tests below, but "accountdirectories" does not, so acc3's file must stay out.
  writePlist(mail("PersistenceInfo.plist"),
             {{"LastUsedVersionDirectoryName", "V2"},
              {"MailAccountDirectories", plist::Dictionary{{"acc1", "Work"}, {"acc2", "Home"}}},
              {"Other", 1},
              {"accountdirectories", plist::Dictionary{{"acc3", "Ignored"}}}});
  makeFile(mail("V2/acc1/INBOX.mbox/Attachments/7/a.pdf"), 10);
  makeFile(mail("V2/acc1/INBOX.mbox/Attachments/8/deep/b.pdf"), 20);
  // Lies in no Attachments folder, but its own name holds the word, and that is enough to be
  // listed.
  makeFile(mail("V2/acc1/Notes-Attachments.txt"), 30);
  // Nothing below the account folder holds "Attachments", so this file is left out although the
  // store's own path has the word.
  makeFile(mail("V2/acc1/INBOX.mbox/message.emlx"), 40);
  makeFile(mail("V2/acc2/Attachments/c.pdf"), 50);
  // Hidden files are skipped, even inside an Attachments folder.
  makeFile(mail("V2/acc2/Attachments/.d.pdf"), 60);
  makeFile(mail("V2/acc3/Attachments/e.pdf"), 70);

  auto record = scan({typed("Mail", location("file://~/Attachments/Mail/"))});
  const model::Category& category = record.categories->at(0);
  ASSERT_EQ(category.files.size(), 4u);
  EXPECT_TRUE(numberedInOrder(category.files));
  // The accounts come in order, acc1 before acc2, but the files within an account do not, so
  // acc1's three are sorted before comparing.
  EXPECT_EQ(sorted(names({category.files.begin(), category.files.begin() + 3})),
            (Strings{"Notes-Attachments.txt", "a.pdf", "b.pdf"}));
  EXPECT_EQ(category.files[3]->name, "c.pdf");
  // 10 + 20 + 30 for acc1 and 50 for acc2; the skipped 40, 60 and 70 must not count.
  EXPECT_EQ(category.size, 110);
  for (const auto& file : category.files) EXPECT_FALSE(file->isFolder);
  Strings texts = record.texts();
  // The text shows the account's value from the dictionary, "Work", and not its folder name, acc1.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Scanning Mail Attachments From Work"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Scanning Mail Attachments From Home"), texts.end());
}

TEST_F(ClutterScan, MailSkipsNamesThatLeaveTheStore) {
  // The decoys lie where an unchecked join would lead: an account of "" or "." gives V itself and
  // so V/Attachments, and ".." gives the store folder and its Attachments.
  makeFile(mail("V/acc/Attachments/in-account"), 1);
  makeFile(mail("V/Attachments/in-version-folder"), 2);
  makeFile(mail("Attachments/in-store-folder"), 4);
  makeFile(home("Attachments/outside"), 8);
  makeFile(mail("acc/Attachments/no-version"), 16);
  // The version is a plist value and not a string, so that a case can also store a number. With no
  // usable version the accounts are looked up directly below the store, which is how acc leads to
  // "no-version".
  const struct {
    const char* name;
    plist::Value version;  // not a string: no version
    std::string account;
    Strings listed;
  } cases[] = {
      {"a plain account", "V", "acc", {"in-account"}},
      {"an empty account name", "V", "", {}},
      {"a dot account", "V", ".", {}},
      {"a parent account", "V", "..", {}},
      {"an account with a slash", "V", "acc/Attachments", {}},
      {"a parent version", "..", "Attachments", {}},
      {"an empty version is the store folder", "", "acc", {"no-version"}},
      {"a version that is no string counts as empty", 7, "acc", {"no-version"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same plist while the files stay put, so only the names in it decide
    // the result.
    writePlist(mail("PersistenceInfo.plist"), {{"LastUsedVersionDirectoryName", c.version},
                                               {"AccountDirectories", plist::Dictionary{{c.account, "x"}}}});
    auto record = scan({typed("Mail", location("file://~/Attachments/Mail/"))});
    EXPECT_EQ(names(record.categories->at(0).files), c.listed);
  }

  // A version folder that links elsewhere is not followed.
  std::filesystem::create_directory_symlink(home("Attachments"), mail("Linked"));
  // Through the link, account "Mail" would lead back to the store itself, which holds files below
  // Attachments folders. An empty result therefore shows that the link was not followed.
  writePlist(mail("PersistenceInfo.plist"), {{"LastUsedVersionDirectoryName", "Linked"},
                                             {"AccountDirectories", plist::Dictionary{{"Mail", "x"}}}});
  auto record = scan({typed("Mail", location("file://~/Attachments/Mail/"))});
  EXPECT_TRUE(record.categories->at(0).files.empty());
}

TEST_F(ClutterScan, MailStoreThatCannotBeUsedGivesNothing) {
  auto mailCategory = typed("Mail", location("file://~/Attachments/Mail/"));
  // The category arrives with an old entry, which has to go even though no store exists yet to
  // replace it.
  mailCategory.files = {model::FolderInfo::make({.name = "stale"})};
  auto record = scan({mailCategory});
  EXPECT_TRUE(record.categories->at(0).files.empty());
  // The only category posts its whole share although it found nothing; otherwise the progress
  // would never reach 1.
  EXPECT_EQ(record.percents, std::vector<float>{1.0f});

  // Now the plist can be read but names no accounts.
  writePlist(mail("PersistenceInfo.plist"), {});
  record = scan({mailCategory});
  EXPECT_TRUE(record.categories->at(0).files.empty());

  // The account dictionary exists but is empty, and a second category with the same store has to
  // come out empty as well.
  writePlist(mail("PersistenceInfo.plist"), {{"AccountDirectories", plist::Dictionary{}}});
  record = scan({mailCategory, typed("Mail", location("file://~/Attachments/Mail/"))});
  EXPECT_TRUE(record.categories->at(1).files.empty());
}

TEST_F(ClutterScan, UnreadableStoreAndApplicationsFolderStillPostTheirShares) {
  writePlist(mail("PersistenceInfo.plist"), {{"AccountDirectories", plist::Dictionary{{"acc", "x"}}}});
  // This file and the one below would both be listed if their folders could be read, so the empty
  // results further down come from the permissions alone.
  makeFile(mail("acc/Attachments/a"), 1);
  makeFile(root("Applications/Editor.app/fr.lproj/x"), 1);
  // A privileged user can read files of mode 0, so the rest only makes sense where the mode really
  // blocks access.
  if (!scannertest::runsUnprivileged(system.dir().path())) return;
  ASSERT_EQ(chmod(mail("PersistenceInfo.plist").c_str(), 0), 0);
  ASSERT_EQ(chmod(root("Applications").c_str(), 0), 0);

  auto record = scan({typed("Mail", location("file://~/Attachments/Mail/")), typed("Localization")});
  EXPECT_TRUE(record.categories->at(0).files.empty());
  EXPECT_TRUE(record.categories->at(1).files.empty());
  // Two categories are worth 1/2 each, and each posts its half in one step when its place cannot
  // be read.
  EXPECT_EQ(record.percents, (std::vector<float>{0.5f, 0.5f}));
}

// ---- Device backups ----

TEST_F(ClutterScan, BackupsOneEntryPerVisibleBackupFolder) {
  const std::filesystem::path backups = home("Library/Application Support/MobileSync/Backup");
  // Midnight UTC, converted to the plist date's own duration so that it can be compared exactly.
  const platform::Date backupDate =
      std::chrono::time_point_cast<platform::Date::duration>(std::chrono::sys_days{std::chrono::year{2023} / 5 / 17});
  writePlist(backups / "0001/Info.plist",
             {{"Display Name", "Anna's iPhone"}, {"Product Name", "iPhone 12"}, {"Last Backup Date", backupDate}});
  makeFile(backups / "0001/Manifest.db", 1000);
  // Two gaps in one backup: without a display name the entry is called "--iPad", and a date stored
  // as text does not count, which leaves the distant past.
  writePlist(backups / "0002/Info.plist", {{"Product Name", "iPad"}, {"Last Backup Date", "2023-05-17"}});
  writePlist(backups / ".0003/Info.plist", {{"Display Name", "hidden"}});
  makeFile(backups / "notes.txt", 5);
  writePlist(home("elsewhere/Info.plist"), {{"Display Name", "linked"}});
  // The link leads to a folder with a valid Info.plist, so it would make a third entry if links
  // were followed.
  std::filesystem::create_directory_symlink(home("elsewhere"), backups / "0004");

  auto record = scan({typed("iTunes", location("file://~/Library/Application%20Support/MobileSync/Backup/"))});
  const model::Category& category = record.categories->at(0);
  ASSERT_EQ(category.files.size(), 2u);
  EXPECT_TRUE(numberedInOrder(category.files));
  // The two backups can come in either order, so they are told apart by name.
  auto first = category.files[0]->name == "Anna's iPhone--iPhone 12" ? category.files[0] : category.files[1];
  auto second = first == category.files[0] ? category.files[1] : category.files[0];
  EXPECT_EQ(first->name, "Anna's iPhone--iPhone 12");
  EXPECT_EQ(first->date, backupDate);
  // The size is that of the whole folder: the 1000 bytes of Manifest.db plus Info.plist.
  EXPECT_GT(first->size, 1000);
  EXPECT_EQ(first->url.path(), (backups / "0001").string());
  EXPECT_EQ(second->name, "--iPad");
  EXPECT_EQ(second->date, platform::distantPast());
  EXPECT_EQ(category.size, first->size + second->size);
  for (const auto& entry : category.files) {
    // A backup is a folder on disk but is listed as a single item, with no children to open.
    EXPECT_FALSE(entry->isFolder);
    EXPECT_TRUE(entry->children.empty());
  }

  // A missing backup folder gives an empty list and no error.
  std::filesystem::remove_all(backups);
  record = scan({typed("iTunes", location("file://~/Library/Application%20Support/MobileSync/Backup/"))});
  EXPECT_TRUE(record.categories->at(0).files.empty());
}

// ---- Languages ----

class LanguageScan : public ClutterScan {
 protected:
  // Fills Applications with one application that has many languages, one that has only English,
  // one below Utilities and a hidden one. The sizes are small and known, so that sums can be
  // checked.
  void SetUp() override {
    ClutterScan::SetUp();
    const Strings folders = {"en.lproj", "English.lproj", "Base.lproj",  "fr.lproj",      "fr_CA.lproj", "German.lproj",
                             "ja.lproj", "zh_TW.lproj",   "zh_CN.lproj", "zh-Hans.lproj", "en_GB.lproj", "de.lproj"};
    for (const auto& folder : folders)
      makeFile(apps("Editor.app/Contents/Resources/" + folder + "/Localizable.strings"), 10);
    // Nested anywhere: still found, as the application's child.
    makeFile(apps("Editor.app/Contents/Frameworks/Kit.framework/Resources/es.lproj/x.nib"), 7);
    // Inside a matched folder: never reached.
    makeFile(apps("Editor.app/Contents/Resources/en_GB.lproj/it.lproj/y"), 3);
    // Empty candidates are not listed.
    std::filesystem::create_directories(apps("Editor.app/Contents/Resources/ko.lproj"));
    // English is in use, so this application has nothing to offer and gets no entry.
    makeFile(apps("Viewer.app/Resources/en.lproj/a"), 1);
    // Utilities is passed over as a whole, so the Spanish folder inside must not turn up.
    makeFile(apps("Utilities/Tool.app/es.lproj/a"), 1);
    makeFile(apps(".Hidden.app/es.lproj/a"), 1);
  }
  std::filesystem::path apps(const std::string& relative) const { return root("Applications") / relative; }

  // The folder names offered under Editor.app, sorted.
  Strings offered(const scanners::LanguageSettings& settings, model::FolderInfoPtr* editor = nullptr) {
    // Replaces the fixture's settings; TearDown clears these as well.
    ApplicationJunkService::setLanguageSettingsForTesting(settings);
    auto record = scan({typed("Localization")});
    const auto& apps = record.categories->at(0).files;
    // Only Editor.app has anything to offer. If it has nothing either, the result is empty and
    // *editor stays untouched.
    EXPECT_LE(apps.size(), 1u);
    if (apps.empty()) return {};
    if (editor) *editor = apps[0];
    Strings folders;
    for (const auto& child : apps[0]->children) folders.push_back(child->url.lastPathComponent());
    return sorted(folders);
  }
};

TEST_F(LanguageScan, OffersOnlyFoldersOfLanguagesNotInUse) {
  // The twelve folders from SetUp plus es.lproj, less en, English and Base, make these ten. They
  // stand in byte order, capitals first and "-" before "_", because offered() returns them sorted
  // that way.
  const Strings everyOther = {"German.lproj", "de.lproj", "en_GB.lproj",   "es.lproj",    "fr.lproj",
                              "fr_CA.lproj",  "ja.lproj", "zh-Hans.lproj", "zh_CN.lproj", "zh_TW.lproj"};
  // Removes the kept folders without changing the order, so the result still matches a sorted
  // list.
  auto without = [&everyOther](Strings kept) {
    Strings out;
    for (const auto& name : everyOther)
      if (std::find(kept.begin(), kept.end(), name) == kept.end()) out.push_back(name);
    return out;
  };
  // Each case names the folders a setting keeps back. "fr-CA" keeps fr and fr_CA, while "en-US"
  // does not keep en_GB. The last case has no English at all in its settings, yet en, English and
  // Base are still not offered.
  const struct {
    const char* name;
    Strings preferred;
    std::string current;
    Strings offered;
  } cases[] = {
      {"English only", {"en-US"}, "en_US_POSIX", everyOther},
      {"French of Canada keeps both French rows", {"fr-CA"}, "en_US_POSIX", without({"fr.lproj", "fr_CA.lproj"})},
      {"German keeps its English-named folder", {"de"}, "en_US_POSIX", without({"de.lproj", "German.lproj"})},
      {"Traditional Chinese keeps the legacy Taiwan folder", {"zh-Hant-TW"}, "en_US_POSIX", without({"zh_TW.lproj"})},
      {"Simplified Chinese keeps both of its names",
       {"zh-Hans-CN"},
       "en_US_POSIX",
       without({"zh_CN.lproj", "zh-Hans.lproj"})},
      {"the current locale counts", {}, "ja_JP", without({"ja.lproj"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(offered({.preferredLanguages = c.preferred, .currentLocale = c.current}), c.offered);
  }
}

TEST_F(LanguageScan, BuildsOneNodePerApplicationWithNamedFlaggedFolders) {
  testsupport::TempDir bundle;
  bundle.writeFile("images/fr.png", "png");
  // Points the resource folder at one that holds a single flag, so fr.lproj finds a picture and
  // German.lproj has to fall back to the theme's folder icon.
  platform::Bundle::setMainResourcePathForTesting(bundle.str());
  model::FolderInfoPtr editor;
  offered({.preferredLanguages = {"en"}, .currentLocale = "en_US_POSIX"}, &editor);
  // Comes before the ASSERT, which may leave the test, so that the temporary folder's path does
  // not stay set for later tests.
  platform::Bundle::setMainResourcePathForTesting("");
  ASSERT_TRUE(editor);

  EXPECT_EQ(editor->name, "Editor.app");
  EXPECT_TRUE(numberedInOrder(editor->children));
  int64_t sum = 0;
  for (const auto& child : editor->children) {
    SCOPED_TRACE(child->url.lastPathComponent());
    EXPECT_GT(child->size, 0);
    EXPECT_TRUE(child->children.empty());
    // Nothing is selected in advance; the user has to tick a language first.
    EXPECT_EQ(child->checked, model::kUnchecked);
    sum += child->size;
    const std::string folder = child->url.lastPathComponent();
    if (folder == "fr.lproj") {
      EXPECT_EQ(child->name, "French");
      EXPECT_EQ(child->icon.filePath, bundle.str() + "/images/fr.png");
    }
    if (folder == "en_GB.lproj") {
      EXPECT_EQ(child->name, "English (United Kingdom)");
      // 10 bytes of Localizable.strings plus the 3 bytes in the nested it.lproj.
      EXPECT_EQ(child->size, 13);  // it.lproj inside is measured, not listed
    }
    if (folder == "German.lproj") {
      EXPECT_EQ(child->name, "German");  // no locale is called that: the code stands
      EXPECT_EQ(child->icon.themeName, "folder");
    }
  }
  // The application counts only what it offers, not its full size on disk: eight folders of 10
  // bytes, en_GB with 13 and es with 7 make 100.
  EXPECT_EQ(editor->size, sum);
}

TEST_F(LanguageScan, EveryVisibleItemPostsOneShare) {
  auto record = scan({typed("Localization")});
  // Editor.app, Viewer.app and Utilities: 1/3 each; the hidden one does not count.
  ASSERT_EQ(record.percents.size(), 3u);
  // Shares are posted per item found in the folder, whether or not it leads to an entry, so that
  // they add up to 1.
  for (float share : record.percents) EXPECT_FLOAT_EQ(share, 1.0f / 3.0f);
  // A progress text for every item examined (not the black-listed one).
  EXPECT_EQ(sorted(record.texts()), (Strings{"/Applications/Editor.app", "/Applications/Viewer.app"}));
  // Viewer.app posted a share and a text above but has only English, so it is not listed.
  EXPECT_EQ(names(record.categories->at(0).files), Strings{"Editor.app"});
  EXPECT_EQ(record.categories->at(0).size, record.categories->at(0).files[0]->size);
}

// ---- The whole module ----

TEST_F(ClutterScan, OnlyKnownTypesAreFilledAndRescansReplace) {
  writePlist(mail("PersistenceInfo.plist"), {{"AccountDirectories", plist::Dictionary{{"acc", "x"}}}});
  makeFile(mail("acc/Attachments/a"), 5);
  const auto kept = model::FolderInfo::make({.name = "kept"});
  // The lower-case "mail" is no known type, so this category must keep its entry and its size of 3
  // although its location would give a file.
  auto other = typed("mail", location("file://~/Attachments/Mail/"));
  other.files = {kept};
  other.size = 3;
  const std::vector<model::Category> categories = {typed("Mail", location("file://~/Attachments/Mail/")),
                                                   typed("Mail", location("file://~/Attachments/Mail/")), other,
                                                   typed("iTunes", location("file://~/none/"))};
  // Both Mail categories read the same store, and each has to hold the one 5-byte file in both
  // rounds; results that piled up would give 10.
  for (int round = 0; round < 2; ++round) {
    auto record = scan(categories);
    EXPECT_EQ(record.categories->at(0).size, 5);
    EXPECT_EQ(record.categories->at(1).size, 5);
    EXPECT_EQ(record.categories->at(2).files, std::vector{kept});
    EXPECT_EQ(record.categories->at(2).size, 3);
  }

  // With no categories there is nothing to divide the progress among, yet the module still has to
  // post a full 1 and send its end message last.
  setCategories(ApplicationJunkService::moduleIndex, std::vector<model::Category>{});
  auto record = runScan(ApplicationJunkService::scan, ApplicationJunkService::moduleIndex);
  EXPECT_EQ(record.percentSum(), 1.0f);
  EXPECT_TRUE(record.progress.empty());
  EXPECT_TRUE(record.doneLast);
}

}  // namespace
