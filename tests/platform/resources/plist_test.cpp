/*
 * Builds property lists in memory, sends them through serialize and parse or through writeFile and
 * readFile, and checks what comes back. everyKind() is the shared sample for the round trip,
 * damage and corruption tests, so a kind added there is covered by them all. Tests that touch the
 * disk work in a temporary folder of their own, and no test depends on another having run.
 */
#include "platform/resources/plist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "support/temp_dir.h"

namespace {

using namespace platform::plist;
using std::chrono::seconds;

// Whole seconds: the XML form keeps no fraction.
const platform::Date kSomeDate = platform::Date(seconds(1700000000));

Value everyKind() {
  // The zero bytes in the middle and at the end would be lost by code that treated the data as a C
  // string.
  Data bytes = {0x00, 0xFF, 0x10, 0x00};
  // Each value has a way to go wrong: 1 << 40 does not fit in 32 bits, 2.5 is exact in binary so
  // equality holds, and the text needs XML escaping for & and < and holds a two-byte UTF-8
  // character.
  return Dictionary{
      {"yes", true},
      {"no", false},
      {"negative", int64_t{-42}},
      {"large", int64_t{1} << 40},
      {"real", 2.5},
      {"text", "caf\xC3\xA9 & <tags>"},
      {"empty", ""},
      {"bytes", bytes},
      {"when", kSomeDate},
      {"list", Array{int64_t{1}, "two", Array{}, Dictionary{}}},
      {"nested", Dictionary{{"inner", Dictionary{{"deep", int64_t{7}}}}}},
  };
}

// Gives an empty string when the file cannot be opened, so a caller comparing the leading bytes
// fails instead of crashing.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PlistTest, RoundTripsEveryKindInBothFormats) {
  testsupport::TempDir dir;
  // Both passes use one path, so the second also replaces an existing XML file with a binary one.
  for (Format format : {Format::Xml, Format::Binary}) {
    SCOPED_TRACE(format == Format::Xml ? "xml" : "binary");
    std::string path = dir.str() + "/round.plist";
    ASSERT_TRUE(writeFile(path, everyKind(), format));
    auto back = readFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, everyKind());
    // The format on disk is the one asked for; reading tells them apart.
    EXPECT_EQ(readAll(path).rfind("bplist", 0) == 0, format == Format::Binary);
  }
}

TEST(PlistTest, DictionaryKeepsInsertionOrderAndReplacesInPlace) {
  Dictionary d{{"b", 1}, {"a", 2}};
  d.set("c", 3);
  // The key keeps its first place while its value changes kind, from integer to string.
  d.set("b", "replaced");
  std::vector<std::string> keys;
  for (const auto& [k, v] : d) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(*d.string("b"), "replaced");

  // back must outlive the loop below, which walks a dictionary reached through a pointer.
  auto back = parse(*serialize(Value(d), Format::Xml));
  keys.clear();
  for (const auto& [k, v] : *back->dictionary()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c"}));

  // Only the first erase finds the key; of the three entries two remain.
  EXPECT_TRUE(d.erase("a"));
  EXPECT_FALSE(d.erase("a"));
  EXPECT_EQ(d.size(), 2u);
}

TEST(PlistTest, AccessorsAnswerNothingForAbsentKeysOrOtherKinds) {
  // The first three values all read as 3, so an accessor that converted between kinds would be
  // caught.
  Dictionary d{{"n", 3}, {"r", 3.0}, {"s", "3"}, {"b", true}, {"a", Array{}}};
  EXPECT_EQ(d.integer("n"), 3);
  EXPECT_EQ(d.integer("r"), std::nullopt);  // reals are not integers
  EXPECT_EQ(d.integer("s"), std::nullopt);
  EXPECT_EQ(d.integer("b"), std::nullopt);  // nor are booleans
  EXPECT_EQ(d.real("n"), std::nullopt);
  EXPECT_EQ(d.integer("missing"), std::nullopt);
  // Strings and containers are answered by pointer, so nothing is null here rather than nullopt.
  EXPECT_EQ(d.string("n"), nullptr);
  EXPECT_NE(d.array("a"), nullptr);
  EXPECT_EQ(d.dictionary("a"), nullptr);
  EXPECT_EQ(Value(5).dictionary(), nullptr);
  EXPECT_EQ(Value("x").array(), nullptr);
}

TEST(PlistTest, DamagedInputGivesNothing) {
  std::string xml = *serialize(everyKind(), Format::Xml);
  std::string bin = *serialize(everyKind(), Format::Binary);
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Cutting five bytes off the binary form damages the trailer at its end, which a reader needs to
  // find the objects.
  const Case cases[] = {
      {"empty", ""},
      {"not a property list", "hello, world"},
      {"truncated xml", xml.substr(0, xml.size() / 2)},
      {"truncated binary", bin.substr(0, bin.size() - 5)},
      {"binary magic only", "bplist00"},
      {"unclosed element", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"},
  };
  for (const Case& c : cases) EXPECT_FALSE(parse(c.bytes)) << c.name;
}

TEST(PlistTest, CorruptedBytesNeverCrashTheReader) {
  // Under the sanitizers this catches out-of-bounds reads on damaged files.
  std::string bin = *serialize(everyKind(), Format::Binary);
  std::string xml = *serialize(everyKind(), Format::Xml);
  // The fixed seed makes the same damage on every run, so a failure can be repeated.
  std::mt19937 rng(1234);
  for (const std::string& original : {bin, xml}) {
    for (int round = 0; round < 300; ++round) {
      // A fresh copy each round keeps damage to at most four bytes. The parse result is ignored
      // because some changes still leave a valid list.
      std::string damaged = original;
      for (int flips = 0; flips < 4; ++flips)
        damaged[rng() % damaged.size()] = static_cast<char>(rng() & 0xFF);
      (void)parse(damaged);
    }
  }
}

TEST(PlistTest, TooDeepNestingIsRefused) {
  Value v = Array{};
  // 600 wraps around the empty array make 601 levels. Serializing must succeed, so that the
  // refusal below is the parser's.
  for (int i = 0; i < 600; ++i) v = Array{v};
  auto bytes = serialize(v, Format::Binary);
  ASSERT_TRUE(bytes);
  EXPECT_FALSE(parse(*bytes));
}

TEST(PlistTest, ReadFileRefusesWhatIsNotARegularReadableFile) {
  testsupport::TempDir dir;
  EXPECT_FALSE(readFile(dir.str() + "/missing.plist"));
  // Linux lets a folder be opened for reading, so a successful open alone does not prove a regular
  // file.
  EXPECT_FALSE(readFile(dir.str()));  // a folder
}

TEST(PlistTest, WriteReplacesAtomicallyAndKeepsTheFileMode) {
  testsupport::TempDir dir;
  std::string path = dir.str() + "/prefs.plist";

  ASSERT_TRUE(writeFile(path, Dictionary{{"v", 1}}, Format::Xml, /*privateFile=*/true));
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ::chmod(path.c_str(), 0640);
  // No privateFile this time: the mode set by chmod has to carry over to the new content, neither
  // falling back to 0600 nor to the umask's default.
  ASSERT_TRUE(writeFile(path, Dictionary{{"v", 2}}, Format::Binary));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(readFile(path)->dictionary()->integer("v"), 2);

  // Nothing but the target is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(PlistTest, FailedWriteLeavesNothingBehind) {
  testsupport::TempDir dir;
  // writeFile is expected to fail when parent folders are missing, not to create them.
  EXPECT_FALSE(writeFile(dir.str() + "/no/such/folder/x.plist", Dictionary{}, Format::Xml));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
