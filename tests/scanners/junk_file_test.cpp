/*
 * Checks what JunkFileService lists, sizes and preselects for the different shapes a category can
 * take. Each test lays out small files of known length in a temporary home or system root,
 * describes them by a category, runs the scan through the harness and reads the filled category
 * from the record. The byte counts are chosen so that the sums show which files were counted.
 * Progress is covered as well: the order of the reported steps, the share of each category and
 * their total.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/fs/url.h"
#include "scanner_harness.h"
#include "scanners/junk_file_service.h"

namespace {

using scanners::JunkFileService;
using scannertest::location;
using scannertest::makeFile;
using scannertest::names;
using scannertest::numberedInOrder;
using Strings = std::vector<std::string>;

// A category carries a single url, a list of urls or neither. The type matters for the kinds that
// are scanned in a way of their own, "Photo" and "System_Cache"; the empty default gives the plain
// listing.
model::Category folderCategory(std::string title, model::FolderUrl url, std::vector<model::FolderUrl> urls = {},
                               std::string type = "") {
  model::Category category;
  category.title = std::move(title);
  category.url = std::move(url);
  category.urls = std::move(urls);
  category.type = std::move(type);
  return category;
}

class JunkFileScan : public scannertest::ScannerTest {
 protected:
  scannertest::ScanRecord scan(std::vector<model::Category> categories) {
    auto record = scanModule(JunkFileService::scan, JunkFileService::moduleIndex, std::move(categories));
    return record;
  }
};

TEST_F(JunkFileScan, SingleLocationListsItsDirectEntriesWithTheCategoryState) {
  makeFile(home("cache/a"), 10);
  makeFile(home("cache/sub/b"), 5);
  makeFile(home("cache/sub/deeper/c"), 5);
  makeFile(home("cache/.hidden"), 3);
  auto category = folderCategory("User Cache", location("file://~/cache/"));
  // The state is set before the scan because the listed entries and the category's url take their
  // check mark from it.
  category.state = model::kChecked;

  auto record = scan({category});
  const model::Category& filled = record.categories->at(0);
  Strings listed = names(filled.files);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (Strings{".hidden", "a", "sub"}));
  EXPECT_TRUE(numberedInOrder(filled.files));
  // 10 for a, 3 for .hidden and 10 for sub, whose two files of 5 bytes lie at different depths.
  // Sizes are counted all the way down although only the direct entries are listed.
  EXPECT_EQ(filled.size, 23);
  EXPECT_EQ(filled.url.checked, model::kChecked);
  for (const auto& file : filled.files) {
    EXPECT_EQ(file->checked, model::kChecked);
    // A folder entry brings its total size but no child nodes, so the list stays one level deep.
    EXPECT_TRUE(file->children.empty());
    if (file->name == "sub") {
      EXPECT_EQ(file->size, 10);
    }
    EXPECT_EQ(file->hidden, file->name == ".hidden");
  }
  // The opening step comes first.
  ASSERT_FALSE(record.percents.empty());
  EXPECT_EQ(record.percents.front(), 0.0f);
  // The scan opens with a step of zero percent, an empty path and zero bytes, before any entry is
  // reported.
  EXPECT_EQ(record.progress.front(), (std::pair<std::string, int64_t>{"", 0}));
}

TEST_F(JunkFileScan, LocationListJoinsEveryLocationIncludingPlainFiles) {
  makeFile(home("one/a"), 1);
  makeFile(home("one/b"), 2);
  makeFile(home("two/c"), 3);
  makeFile(home("two/d"), 4);
  makeFile(home("two/e"), 5);
  makeFile(home("single.log"), 100);
  auto category = folderCategory("Logs", {},
                                 {location("file://~/one/"), location("file://~/missing/"), location("file://~/two/"),
                                  location("file://~/single.log")});
  // Neither checked nor unchecked: the scan has to settle this mixed state, and the checks below
  // expect it to come out as unchecked for the category, its files and its urls.
  category.state = model::kPartlyChecked;

  auto record = scan({category});
  const model::Category& filled = record.categories->at(0);
  Strings listed = names(filled.files);
  // Entries follow the order of the locations, but within one folder the order is open. Sorting
  // only the slices 0-1 (one) and 2-4 (two) keeps the order between the locations under test.
  std::sort(listed.begin(), listed.begin() + 2);
  std::sort(listed.begin() + 2, listed.begin() + 5);
  EXPECT_EQ(listed, (Strings{"a", "b", "c", "d", "e", "single.log"}));
  EXPECT_TRUE(numberedInOrder(filled.files));
  // 1 + 2 from the first folder, 3 + 4 + 5 from the second and 100 from the plain file; the
  // missing location adds nothing.
  EXPECT_EQ(filled.size, 115);
  EXPECT_EQ(filled.state, model::kUnchecked);
  for (const auto& file : filled.files) EXPECT_EQ(file->checked, model::kUnchecked);
  for (const auto& url : filled.urls) EXPECT_EQ(url.checked, model::kUnchecked);

  // Each entry reports its location's URL and total.
  const std::string two = filled.urls[2].url;
  // The folder holds 3 + 4 + 5 = 12 bytes, and each of its three entries reports that total, not a
  // running sum.
  EXPECT_EQ(std::count(record.progress.begin(), record.progress.end(), std::pair<std::string, int64_t>{two, 12}), 3);
}

TEST_F(JunkFileScan, CategoryShapes) {
  makeFile(home("dir/x"), 7);
  makeFile(home("other/y"), 9);
  makeFile(home("plain.txt"), 42);
  // Stands for the result of an earlier scan, which a new scan must replace.
  const auto stale = model::FolderInfo::make({.name = "stale", .size = 99});

  struct Case {
    const char* name;
    model::Category category;
    Strings files;
    int64_t size;
  } cases[] = {
      {"a single url wins over urls",
       folderCategory("c", location("file://~/dir/"), {location("file://~/other/")}),
       {"x"},
       7},
      {"a plain-file location is its own entry",
       folderCategory("c", location("file://~/plain.txt")),
       {"plain.txt"},
       42},
      {"a missing location gives nothing", folderCategory("c", location("file://~/gone/")), {}, 0},
      {"no location at all empties the category", folderCategory("c", {}), {}, 0},
  };
  // Only the two cases that find nothing start with old contents (index 2 is the missing location,
  // index 3 has no location), since these could pass by accident if the category were empty from
  // the start.
  cases[3].category.files = {stale};
  cases[3].category.size = 99;
  cases[2].category.files = {stale};

  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = scan({c.category});
    EXPECT_EQ(names(record.categories->at(0).files), c.files);
    EXPECT_EQ(record.categories->at(0).size, c.size);
  }
}

// This category names no location, yet files below the home's photo library are expected. Unlike
// the plain listing, this one goes down through subfolders, x.bundle included, and lists the files
// themselves instead of folders.
TEST_F(JunkFileScan, PhotoLibraryCacheFilesFaceFirst) {
  const std::string media = "Pictures/Photos Library.photoslibrary/resources/media/";
  makeFile(home(media + "face/1"), 1);
  makeFile(home(media + "face/deep/2"), 2);
  makeFile(home(media + "face/.3"), 3);
  makeFile(home(media + "master/4"), 4);
  makeFile(home(media + "master/x.bundle/5"), 5);
  makeFile(home(media + "moduleresources/6"), 6);
  auto photo = folderCategory("Photo", {}, {}, "Photo");
  photo.state = model::kChecked;

  auto record = scan({photo});
  const auto& files = record.categories->at(0).files;
  ASSERT_EQ(files.size(), 5u);
  EXPECT_TRUE(numberedInOrder(files));
  // The first three entries must come from face and the other two from master. Each part is sorted
  // by itself, because the order inside a part is not fixed.
  Strings face = names({files.begin(), files.begin() + 3});
  Strings master = names({files.begin() + 3, files.end()});
  std::sort(face.begin(), face.end());
  std::sort(master.begin(), master.end());
  EXPECT_EQ(face, (Strings{".3", "1", "2"}));
  EXPECT_EQ(master, (Strings{"4", "5"}));
  // 1 + 2 + 3 + 4 + 5. The 6 bytes below moduleresources are left out.
  EXPECT_EQ(record.categories->at(0).size, 15);
  for (const auto& file : files) {
    EXPECT_EQ(file->checked, model::kChecked);
    // Holds for ".3" too: in this listing a leading dot does not mark an entry as hidden.
    EXPECT_FALSE(file->hidden);
    EXPECT_FALSE(file->isFolder);
  }
}

TEST_F(JunkFileScan, PhotoCategoryWithoutLibraryIsEmptiedAndStillPostsItsShare) {
  makeFile(home("cache/a"), 1);
  auto photo = folderCategory("Photo", {}, {}, "Photo");
  // Old contents, so that an empty result proves the scan cleared them.
  photo.files = {model::FolderInfo::make({.name = "stale"})};
  photo.size = 5;

  auto record = scan({photo, folderCategory("User Cache", location("file://~/cache/"))});
  EXPECT_TRUE(record.categories->at(0).files.empty());
  EXPECT_EQ(record.categories->at(0).size, 0);
  // The opening zero, then half for each of the two categories. The empty photo category must post
  // its half too, or the total would stop at 0.5.
  EXPECT_EQ(record.percents, (std::vector<float>{0.0f, 0.5f, 0.5f}));
}

TEST_F(JunkFileScan, SystemCacheTakesTemporaryFoldersFromTheFourthLevel) {
  // Counted below var/folders, zz is level 1, ab 2, T 3 and item 4, so item is the first thing
  // offered. The file loose at level 2 lies too high and is skipped. In var/cache the direct entry
  // app is taken.
  makeFile(root("var/folders/zz/ab/T/item/data"), 8);
  makeFile(root("var/folders/zz/ab/T/item/more/data"), 2);
  makeFile(root("var/folders/zz/loose"), 1);
  makeFile(root("var/cache/app/blob"), 4);
  auto cache = folderCategory("System Cache", {}, {location("file:///var/folders/"), location("file:///var/cache/")},
                              "System_Cache");

  auto record = scan({cache});
  const auto& files = record.categories->at(0).files;
  EXPECT_EQ(names(files), (Strings{"item", "app"}));
  // 8 + 2 bytes from both depths below item; with the 4 bytes of app the category comes to 14.
  EXPECT_EQ(files[0]->size, 10);
  EXPECT_TRUE(files[0]->isFolder);
  EXPECT_EQ(record.categories->at(0).size, 14);

  // A single location: its direct entries, unfiltered.
  record = scan({folderCategory("System Cache", location("file:///var/folders/"), {}, "System_Cache")});
  EXPECT_EQ(names(record.categories->at(0).files), Strings{"zz"});
}

TEST_F(JunkFileScan, SystemCacheOffersOnlyWhatTheUserMayDelete) {
  // Built before the drop: the child hands the folder to the unprivileged user.
  makeFile(root("var/cache/locked/stuck"), 1);
  makeFile(root("var/cache/locked/open/free"), 2);
  makeFile(root("var/cache/loose"), 3);
  // Root is not held back by permission bits, so the checks below mean something only in a process
  // that has given up its privileges.
  if (!scannertest::runsUnprivileged(system.dir().path())) return;
  // Removing an entry takes write permission on the folder that holds it. With 0555 neither stuck
  // nor open can be removed from locked, while free can still be removed from open. The mode is
  // set last, because nothing could be created in locked afterwards.
  ASSERT_EQ(chmod(root("var/cache/locked").c_str(), 0555), 0);
  auto cache = folderCategory("System Cache", {}, {location("file:///var/cache/")}, "System_Cache");

  auto record = scan({cache});
  Strings listed = names(record.categories->at(0).files);
  std::sort(listed.begin(), listed.end());
  // "locked" may go (its parent is writable) and is listed whole.
  EXPECT_EQ(listed, (Strings{"locked", "loose"}));

  // Inside a folder the user cannot write, only what lies deeper may go; a
  // location that is such a file is no exception.
  record = scan({folderCategory("System Cache", {},
                                {location("file:///var/cache/locked/"), location("file:///var/cache/locked/stuck")},
                                "System_Cache")});
  EXPECT_EQ(names(record.categories->at(0).files), Strings{"free"});
  // Only the 2 bytes of free count; stuck would have made it 3.
  EXPECT_EQ(record.categories->at(0).size, 2);
}

TEST_F(JunkFileScan, PercentagesAddUpToOneWhateverTheCategories) {
  makeFile(home("a/1"), 1);
  makeFile(home("b/1"), 1);
  const struct {
    const char* name;
    std::optional<std::vector<model::Category>> categories;
  } cases[] = {
      {"no category list", std::nullopt},
      {"an empty list", std::vector<model::Category>{}},
      {"three locations in one category",
       std::vector{
           folderCategory("c", {}, {location("file://~/a/"), location("file://~/b/"), location("file://~/c/")})}},
      {"seven categories", std::vector<model::Category>(7, folderCategory("c", location("file://~/a/")))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's scan() takes a plain vector and cannot pass a missing list, so the categories
    // are set and the scan is run in two steps.
    setCategories(JunkFileService::moduleIndex, c.categories);
    auto record = runScan(JunkFileService::scan, JunkFileService::moduleIndex);
    // An exact comparison on purpose: shares such as 1/7 have no exact float value, and their
    // rounding must not leave the sum beside 1.
    EXPECT_EQ(record.percentSum(), 1.0f);
    EXPECT_TRUE(record.doneLast);
    EXPECT_EQ(record.categories.has_value(), c.categories.has_value());
  }
}

}  // namespace
