// The shipped Junk File catalogue on a system and a home that hold live and
// rotated logs, login records, a journal and a Trash: only what may go is
// listed, and a trashed item goes with its description.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "model/app_module_service.h"
#include "model/catalogue_loader.h"
#include "platform/core/dispatch.h"
#include "scanner_harness.h"
#include "scanners/junk_file_service.h"
#include "scanners/junk_log_names.h"
#include "scanners/junk_trash.h"
#include "support/clean_end_recorder.h"

namespace {

namespace fs = std::filesystem;
using scanners::JunkFileService;
using scannertest::makeFile;
using Strings = std::vector<std::string>;

constexpr const char* kJournal = "var/log/journal/0123abcd/";

class JunkCatalogue : public scannertest::ScannerTest {
 protected:
  // Each test works on the catalogue from the source tree's resources, so a change to the shipped
  // locations shows up here. A catalogue that fails to load is a fatal failure, and the test body
  // is then not run.
  void SetUp() override {
    ScannerTest::SetUp();
    std::string error;
    auto loaded = model::loadCatalogue(platform::Bundle(SWEEPORA_SOURCE_DIR "/resources"), "Sweepora", &error);
    ASSERT_TRUE(loaded) << error;
    junk = loaded->at(static_cast<size_t>(JunkFileService::moduleIndex)).categories.value();
  }

  // Finds a category by its title. The reference points into the record, so the record has to
  // outlive it.
  const model::Category& category(const scannertest::ScanRecord& record, std::string_view title) {
    const auto& categories = *record.categories;
    auto found = std::find_if(categories.begin(), categories.end(),
                              [&](const model::Category& c) { return c.title == title; });
    EXPECT_NE(found, categories.end()) << title;
    return *found;
  }

  // The listed paths below `base`, sorted.
  static Strings listed(const model::Category& category, const fs::path& base) {
    // lexically_relative works on the text of the paths alone and follows no links. Sorting makes
    // the result independent of the order in which folders are read.
    Strings paths;
    for (const auto& file : category.files) paths.push_back(fs::path(file->url.path()).lexically_relative(base));
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  std::vector<model::Category> junk;
};

// Decides by the name alone, without files. A rotation number or an "old" ending marks an archive,
// with or without a compression suffix, while the number inside "Xorg.0.log" does not. Login
// records such as "wtmp.1" stay out even when rotated. For journals, the "@" part or a trailing
// "~" separates the archived file from the live "system.journal".
TEST(ArchivedLogName, RotatedAndArchivedOnly) {
  const struct {
    const char* name;
    bool archived;
  } cases[] = {
      {"syslog", false},          {"dpkg.log", false},         {"Xorg.0.log", false},
      {"wtmp", false},            {"btmp", false},             {"lastlog", false},
      {"faillog", false},         {"system.journal", false},   {"user-1000.journal", false},
      {"syslog.1", true},         {"dmesg.0", true},           {"syslog.12.gz", true},
      {"auth.log.3.xz", true},    {"kern.log.bz2", true},      {"history.log.1.zst", true},
      {"Xorg.0.log.old", true},   {"dpkg.log.1", true},        {"system@00a-01-02.journal", true},
      {"user-1000.journal~", true}, {"wtmp.1", false},         {"btmp.1.gz", false},
      {"lastlog.old", false},     {"faillog.2.xz", false},     {"log.1a", false},
      {".1", false},              {"notes.txt", false},        {"archive.tar", false},
      // Rotation numbers run to three digits; longer ones are a program's
      // own numbered files, live or not, compressed or not.
      {"syslog.999", true},       {"syslog.100.gz", true},     {"syslog.1000", false},
      {"mysql-bin.000042", false}, {"relay-bin.000001", false}, {"mysql-bin.000042.gz", false},
      {"dpkg.log.1000.xz", false}, {"kern.0001.old", false},    {"core.1234", false},
      // A core dump is no log, whatever its process id.
      {"core.12", false},         {"core.7.gz", false},
  };
  for (const auto& c : cases) EXPECT_EQ(scanners::isArchivedLogName(c.name), c.archived) << c.name;
}

TEST_F(JunkCatalogue, SystemLogsAndTrashListOnlyWhatMayGo) {
  // None of these may be listed. Some only look rotated: "mysql-bin.000042" and "core.1234" end in
  // numbers that belong to the program or process.
  for (const char* live : {"var/log/syslog", "var/log/auth.log", "var/log/dpkg.log", "var/log/wtmp", "var/log/btmp",
                           "var/log/lastlog", "var/log/faillog", "var/log/apt/history.log", "var/log/private/svc.log",
                           "var/log/mysql/mysql-bin.000042", "var/log/mysql/mysql-bin.index", "var/log/core.1234"})
    makeFile(root(live), 10);
  // Only five of these seven are expected in the list: "wtmp.1" and "btmp.1.gz" are rotated, but
  // they are login records and stay.
  for (const char* old : {"var/log/syslog.1", "var/log/syslog.2.gz", "var/log/dpkg.log.1", "var/log/wtmp.1",
                          "var/log/btmp.1.gz", "var/log/apt/history.log.1.xz", "var/log/Xorg.0.log.old"})
    makeFile(root(old), 10);
  makeFile(root(std::string(kJournal) + "system.journal"), 10);
  makeFile(root(std::string(kJournal) + "user-1000.journal"), 10);
  makeFile(root(std::string(kJournal) + "system@0001-0002-0003.journal"), 10);
  makeFile(root(std::string(kJournal) + "user-1000@0004-0005-0006.journal~"), 10);
  // Neither a link nor a folder is taken by its name.
  ASSERT_EQ(symlink("syslog", root("var/log/syslog.9").c_str()), 0);
  fs::create_directories(root("var/log/folder.1"));

  // The Trash keeps each item below files and a matching description below info. The folder
  // "photos" was trashed as a whole, so it has to appear as one entry and its a.jpg not at all.
  makeFile(home(".local/share/Trash/files/report.pdf"), 30);
  makeFile(home(".local/share/Trash/files/photos/a.jpg"), 40);
  makeFile(home(".local/share/Trash/info/report.pdf.trashinfo"), 1);
  makeFile(home(".local/share/Trash/info/photos.trashinfo"), 1);
  makeFile(home(".local/share/xorg/Xorg.0.log"), 5);
  makeFile(home(".local/share/xorg/Xorg.0.log.old"), 5);

  auto record = scanModule(JunkFileService::scan, JunkFileService::moduleIndex, junk);
  EXPECT_EQ(listed(category(record, "System Logs"), root("var/log")),
            (Strings{"Xorg.0.log.old", "apt/history.log.1.xz", "dpkg.log.1",
                     "journal/0123abcd/system@0001-0002-0003.journal",
                     "journal/0123abcd/user-1000@0004-0005-0006.journal~", "syslog.1", "syslog.2.gz"}));
  // Seven listed files of 10 bytes each: five rotated logs and two archived journals.
  EXPECT_EQ(category(record, "System Logs").size, 70);
  EXPECT_EQ(listed(category(record, "User Logs"), home(".local/share/xorg")), Strings{"Xorg.0.log.old"});
  const model::Category& trash = category(record, "Trash");
  EXPECT_EQ(listed(trash, home(".local/share/Trash")), (Strings{"files/photos", "files/report.pdf"}));
  // 30 bytes for report.pdf plus 40 for the contents of photos. The 1-byte descriptions are
  // neither listed nor counted.
  EXPECT_EQ(trash.size, 70);
  EXPECT_TRUE(scannertest::numberedInOrder(trash.files));
}

TEST_F(JunkCatalogue, ACleanedTrashItemTakesItsDescriptionAlong) {
  const fs::path trash = home(".local/share/Trash");
  makeFile(trash / "files/report.pdf", 30);
  makeFile(trash / "files/photos/a.jpg", 40);
  makeFile(trash / "info/report.pdf.trashinfo", 1);
  makeFile(trash / "info/photos.trashinfo", 1);
  // A description of nothing that the user never saw stays as it is.
  makeFile(trash / "info/orphan.trashinfo", 1);
  makeFile(root("var/log/syslog"), 10);
  makeFile(root("var/log/syslog.1"), 10);
  // The returned record is not needed. The scan is run to fill the categories that
  // AppModuleService holds, which the selection and the cleaning below work on.
  scanModule(JunkFileService::scan, JunkFileService::moduleIndex, junk);

  auto& categories = *model::AppModuleService::categories(JunkFileService::moduleIndex);
  // Gives the position of a category, since updateState takes indexes and not titles.
  auto indexOf = [&](std::string_view title) {
    return std::find_if(categories.begin(), categories.end(), [&](auto& c) { return c.title == title; }) -
           categories.begin();
  };
  const auto trashIndex = indexOf("Trash");
  const auto& items = categories[static_cast<size_t>(trashIndex)].files;
  const auto report = std::find_if(items.begin(), items.end(), [](auto& f) { return f->name == "report.pdf"; });
  ASSERT_NE(report, items.end());
  // Selects one file by its category index and its index within that category, so photos next to
  // it stays unselected.
  model::AppModuleService::updateState(1, JunkFileService::moduleIndex, trashIndex, report - items.begin(),
                                       std::nullopt);
  // With -1 in place of a file index the call applies to the whole category, whose only listed
  // file here is syslog.1.
  model::AppModuleService::updateState(1, JunkFileService::moduleIndex, indexOf("System Logs"), -1, std::nullopt);

  auto page = std::make_shared<testsupport::CleanEndRecorder>();
  JunkFileService::cleanJunkFile(page);
  // Cleaning reports its end through the main queue, so the test has to run that queue itself.
  // After 30 seconds without an end the test stops here.
  ASSERT_TRUE(platform::dispatch::runMainUntil([&] { return page->ended; }, std::chrono::seconds(30)));
  // Three files disappear but the number is 2: report.pdf and syslog.1 count, and the description
  // that goes along with report.pdf does not.
  EXPECT_EQ(page->number, 2);
  EXPECT_FALSE(fs::exists(trash / "files/report.pdf"));
  EXPECT_FALSE(fs::exists(trash / "info/report.pdf.trashinfo"));
  // Removing report.pdf must leave the Trash's own two folders standing, as well as the unselected
  // item with its description.
  for (const char* kept : {"files", "info", "files/photos/a.jpg", "info/photos.trashinfo", "info/orphan.trashinfo"})
    EXPECT_TRUE(fs::exists(trash / kept)) << kept;
  EXPECT_FALSE(fs::exists(root("var/log/syslog.1")));
  // The whole category was selected, yet the live log survives because the scan never listed it.
  EXPECT_TRUE(fs::exists(root("var/log/syslog")));
}

TEST(TrashInfoPath, OnlyForTrashedItems) {
  // The full file name is kept, extension and space included, and ".trashinfo" is added after it:
  // no percent-encoding and no replaced extension.
  EXPECT_EQ(scanners::trashInfoPath("/h/.local/share/Trash/files/a b.txt"),
            "/h/.local/share/Trash/info/a b.txt.trashinfo");
  // No description path exists for the files folder itself, for something already below info, for
  // a files folder outside a Trash or for a path that ends without an item name.
  for (const char* other : {"/h/.local/share/Trash/files", "/h/Trash/info/a", "/files/a", "files/a", "/h/x/files/"})
    EXPECT_EQ(scanners::trashInfoPath(other), std::nullopt) << other;
}

}  // namespace
