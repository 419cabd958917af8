/*
 * Checks a key-value store kept in a property list file, mostly by writing through one
 * UserDefaults and reading through a new one, so that the file and not memory is what gets tested.
 * The last test also changes process-wide state, the environment and the file behind standard(),
 * and has to put it in order before it ends.
 */
#include "platform/resources/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

using namespace platform;

TEST(UserDefaultsTest, ValuesSurviveANewInstanceAndTheFileIsPrivate) {
  testsupport::TempDir dir;
  // Nothing here creates "sub"; the first set has to.
  std::string path = dir.str() + "/sub/defaults.plist";
  {
    UserDefaults d(path);
    EXPECT_FALSE(d.boolean("HasLaunchedOnce"));
    EXPECT_TRUE(d.set("HasLaunchedOnce", true));
    EXPECT_TRUE(d.set("SwitchLanguageService", "fr"));
    EXPECT_TRUE(d.set("Count", 4));
    EXPECT_TRUE(d.remove("Count"));
  }
  UserDefaults again(path);
  EXPECT_TRUE(again.boolean("HasLaunchedOnce"));
  EXPECT_EQ(again.string("SwitchLanguageService"), "fr");
  // A removed key reads as 0, just as one never set; string() can tell absence apart and answers
  // nullopt.
  EXPECT_EQ(again.integer("Count"), 0);
  EXPECT_EQ(again.string("HasLaunchedOnce"), std::nullopt);  // another kind

  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(UserDefaultsTest, DamagedFileReadsAsEmptyAndIsReplacedByTheNextChange) {
  testsupport::TempDir dir;
  auto path = dir.writeFile("defaults.plist", "<?xml version=\"1.0\"?><plist><dict><key>a");
  UserDefaults d(path.string());
  EXPECT_EQ(d.object("a"), std::nullopt);
  // The damage must not block writing: the change succeeds, and a new instance reads it from the
  // file.
  ASSERT_TRUE(d.set("a", "b"));
  EXPECT_EQ(UserDefaults(path.string()).string("a"), "b");
}

TEST(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  testsupport::TempDir dir;
  UserDefaults d(dir.str() + "/defaults.plist");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&d, t] {
      // The threads share one instance but no key: 4 times 10 gives 40 keys, k0-0 to k3-9, all of
      // which must survive.
      for (int i = 0; i < 10; ++i) d.set("k" + std::to_string(t) + "-" + std::to_string(i), i);
    });
  for (auto& th : threads) th.join();
  UserDefaults reread(d.filePath());
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 10; ++i) EXPECT_EQ(reread.integer("k" + std::to_string(t) + "-" + std::to_string(i)), i);
}

TEST(UserDefaultsTest, StandardLivesInTheConfigFolder) {
  testsupport::FakeSystem system;
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied now because later setenv and unsetenv calls may invalidate what getenv returned;
  // afterwards the pointer is only tested for null.
  std::string savedValue = saved ? saved : "";

  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(userConfigFolder(), system.home().string() + "/.config/sweepora");
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  // A relative XDG_CONFIG_HOME counts as unset, so the answer is the same as before.
  EXPECT_EQ(userConfigFolder(), system.home().string() + "/.config/sweepora");
  ::setenv("XDG_CONFIG_HOME", (system.dir().str() + "/xdg").c_str(), 1);
  EXPECT_EQ(userConfigFolder(), system.dir().str() + "/xdg/sweepora");

  UserDefaults::setStandardFileForTesting("");
  EXPECT_EQ(UserDefaults::standard().filePath(), system.dir().str() + "/xdg/sweepora/defaults.plist");
  UserDefaults::standard().set("HasLaunchedOnce", true);
  EXPECT_TRUE(UserDefaults(system.dir().str() + "/xdg/sweepora/defaults.plist").boolean("HasLaunchedOnce"));

  std::string other = system.dir().str() + "/other.plist";
  UserDefaults::setStandardFileForTesting(other);
  // The key was just set to true in the previous file, so false shows that standard() really moved
  // to the other one.
  EXPECT_FALSE(UserDefaults::standard().boolean("HasLaunchedOnce"));

  if (saved)
    ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  // With the environment restored, standard() stays on a temporary path, so later code in this
  // process does not reach the real user's settings.
  UserDefaults::setStandardFileForTesting(system.dir().str() + "/unused.plist");
}

}  // namespace
