// Private files: whatever mode a file or its folder had before, a private
// write leaves the file 0600 and the cookie store's folder 0700.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/atomic_file.h"
#include "platform/resources/plist.h"
#include "platform/services/cookie_store.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(PrivateFile, IsWritten0600WhateverItWasBefore) {
  testsupport::TempDir dir;
  const fs::path existing = dir.writeFile("existing", "old");
  ::chmod(existing.c_str(), 0644);
  const fs::path fresh = dir.path() / "fresh";

  ASSERT_TRUE(platform::writePrivateFileAtomically(existing.string(), "new"));
  ASSERT_TRUE(platform::writePrivateFileAtomically(fresh.string(), "first"));
  EXPECT_EQ(modeOf(existing), 0600);
  EXPECT_EQ(contents(existing), "new");
  EXPECT_EQ(modeOf(fresh), 0600);

  // A plain atomic write still keeps an existing file's mode.
  const fs::path shared = dir.writeFile("shared", "old");
  ::chmod(shared.c_str(), 0640);
  ASSERT_TRUE(platform::writeFileAtomically(shared.string(), "new"));
  EXPECT_EQ(modeOf(shared), 0640);

  // Through the property-list writer too.
  ::chmod(existing.c_str(), 0644);
  ASSERT_TRUE(platform::plist::writeFile(existing.string(), platform::plist::Value(std::string("x")),
                                         platform::plist::Format::Xml, /*privateFile=*/true));
  EXPECT_EQ(modeOf(existing), 0600);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3);  // no temporary file left
}

TEST(PrivateFile, FolderIsMade0700) {
  testsupport::TempDir dir;
  const fs::path open = dir.makeDir("open");
  ::chmod(open.c_str(), 0755);
  ASSERT_TRUE(platform::makePrivateFolder(open.string()));
  EXPECT_EQ(modeOf(open), 0700);

  const fs::path nested = dir.path() / "a" / "b";
  ASSERT_TRUE(platform::makePrivateFolder(nested.string() + "/"));
  EXPECT_EQ(modeOf(dir.path() / "a"), 0700);
  EXPECT_EQ(modeOf(nested), 0700);

  fs::create_symlink(open, dir.path() / "link");
  EXPECT_FALSE(platform::makePrivateFolder((dir.path() / "link").string()));
  EXPECT_FALSE(platform::makePrivateFolder(dir.writeFile("plain").string()));
  EXPECT_FALSE(platform::makePrivateFolder(""));
}

TEST(PrivateFile, CookieStoreMakesAnExistingStoreAndItsFolderPrivate) {
  testsupport::TempDir dir;
  const fs::path folder = dir.makeDir("group/Cookies");
  ::chmod(folder.c_str(), 0755);
  const fs::path file = folder / "Cookies.plist";
  platform::CookieStore store(file.string());
  ASSERT_TRUE(store.setCookie({.name = "a", .value = "1", .domain = "example.org"}));
  ::chmod(file.c_str(), 0644);
  ::chmod(folder.c_str(), 0755);

  ASSERT_TRUE(store.setCookie({.name = "b", .value = "2", .domain = "example.org"}));
  EXPECT_EQ(modeOf(file), 0600);
  EXPECT_EQ(modeOf(folder), 0700);
  ASSERT_TRUE(store.cookies());
  EXPECT_EQ(store.cookies()->size(), 2u);
}

}  // namespace
