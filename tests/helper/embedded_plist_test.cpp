// The helper's Info.plist and service definition, read from its executable's
// own sections as the relay reads them, without running it.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/privilege/elf_section.h"
#include "platform/resources/plist.h"
#include "support/temp_dir.h"

namespace {

// The returned pointer comes from the value inside the optional, so callers keep the parse result
// in a named variable for as long as they use the dictionary. An empty optional becomes null,
// which a single ASSERT_TRUE catches.
const platform::plist::Dictionary* dictionaryOf(const std::optional<platform::plist::Value>& value) {
  return value ? value->dictionary() : nullptr;
}

}  // namespace

TEST(EmbeddedPlist, TheProductHelperCarriesItsInfoAndServiceDefinition) {
  auto info = platform::readElfSection(SWEEPORA_HELPER_TOOL, ".info_plist");
  ASSERT_TRUE(info);
  auto parsed = platform::plist::parse(*info);
  const auto* dict = dictionaryOf(parsed);
  ASSERT_TRUE(dict);
  EXPECT_EQ(*dict->string("CFBundleIdentifier"), "com.Vorstane.Sweepora.HelperTool");
  EXPECT_EQ(*dict->string("CFBundleInfoDictionaryVersion"), "6.0");
  EXPECT_EQ(*dict->string("CFBundleName"), "HelperTool");
  EXPECT_EQ(*dict->string("CFBundleShortVersionString"), "1.2");
  EXPECT_EQ(*dict->string("CFBundleVersion"), "1.0");
  const auto* clients = dict->array("SMAuthorizedClients");
  // The null check comes first because size() needs the array, and the exact count of one means a
  // second authorized client fails the test.
  ASSERT_TRUE(clients && clients->size() == 1);
  EXPECT_EQ(*clients->front().string(), SWEEPORA_RELAY_PATH);

  auto launchd = platform::readElfSection(SWEEPORA_HELPER_TOOL, ".launchd_plist");
  ASSERT_TRUE(launchd);
  auto service = platform::plist::parse(*launchd);
  const auto* serviceDict = dictionaryOf(service);
  ASSERT_TRUE(serviceDict);
  EXPECT_EQ(*serviceDict->string("Label"), "com.Vorstane.Sweepora.HelperTool");
  const auto* machServices = serviceDict->dictionary("MachServices");
  ASSERT_TRUE(machServices);
  EXPECT_EQ(machServices->boolean("com.Vorstane.Sweepora.HelperTool"), true);
  // Label and MachServices are the two keys, so a key added to the service definition fails here
  // until the test names it.
  EXPECT_EQ(serviceDict->size(), 2u);
}

TEST(EmbeddedPlist, TheTestBuildNamesTheTestClient) {
  auto info = platform::plist::parse(platform::readElfSection(SWEEPORA_HELPER_TEST_TOOL, ".info_plist").value_or(""));
  const auto* dict = dictionaryOf(info);
  ASSERT_TRUE(dict);
  const auto* clients = dict->array("SMAuthorizedClients");
  ASSERT_TRUE(clients && !clients->empty());
  EXPECT_EQ(*clients->front().string(), SWEEPORA_HELPER_TEST_CLIENT);
}

TEST(EmbeddedPlist, DamagedOrForeignFilesGiveNothing) {
  testsupport::TempDir dir;
  // A real executable without the section comes first, then a file that is no ELF at all, then a
  // path that does not exist.
  EXPECT_FALSE(platform::readElfSection(SWEEPORA_HELPER_TOOL, ".no_such_section"));
  EXPECT_FALSE(platform::readElfSection(dir.writeFile("text", "not an executable").string(), ".info_plist"));
  EXPECT_FALSE(platform::readElfSection((dir.path() / "missing").string(), ".info_plist"));
  // The header of a real executable with its section table cut off.
  std::ifstream in(SWEEPORA_HELPER_TOOL, std::ios::binary);
  // The ELF header sits at the start of the file and gives the section table's offset, so these
  // 4096 bytes still announce a table that the copy does not hold.
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_FALSE(platform::readElfSection(dir.writeFile("cut", head).string(), ".info_plist"));
}
