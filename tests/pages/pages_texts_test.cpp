// Byte counts, cut list texts and scan percentages.
#include <cmath>
#include <limits>
#include <string>

#include <QFontMetrics>

#include <gtest/gtest.h>

#include "model/language_bundle.h"
#include "pages/framework/byte_count_text.h"
#include "pages/framework/cell_painting.h"
#include "pages/framework/list_text.h"
#include "settings/qt_app.h"

namespace {

TEST(PagesByteCountText, FileStyleUnits) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "Zero KB"},        {1, "1 byte"},          {2, "2 bytes"},         {999, "999 bytes"},
      {1000, "1 KB"},        {1499, "1 KB"},         {1500, "2 KB"},         {999'499, "999 KB"},
      {999'999, "1 MB"},     {1'000'000, "1 MB"},    {1'500'000, "1.5 MB"},  {12'340'000, "12.3 MB"},
      {1'230'000'000, "1.23 GB"}, {2'000'000'000, "2 GB"}, {1'500'000'000'000, "1.5 TB"}, {-1500, "-2 KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(pages::byteCountText(c.bytes), c.text) << c.bytes;
  EXPECT_FALSE(pages::byteCountText(std::numeric_limits<int64_t>::min()).empty());
  EXPECT_EQ(pages::byteCountText(std::numeric_limits<int64_t>::max()), "9.22 EB");
}

// Each interface language's words and decimal mark, read from its table.
TEST(PagesByteCountText, WrittenInTheInterfaceLanguage) {
  const struct {
    const char* language;
    int64_t bytes;
    const char* text;
  } cases[] = {
      {"en", 0, "Zero KB"},          {"en", 1'500'000, "1.5 MB"},     {"en", 2, "2 bytes"},
      {"de", 0, "Null KB"},          {"de", 1'500'000, "1,5 MB"},     {"de", 1, "1 Byte"},
      {"de", 1'230'000'000, "1,23 GB"}, {"de", 2'000'000'000, "2 GB"}, {"fr", 0, "Zéro Ko"},
      {"fr", 1'500'000, "1,5 Mo"},   {"fr", 2, "2 octets"},         {"fr", 1'500'000'000'000, "1,5 To"},
      {"es", 0, "Cero KB"},          {"es", 12'340'000, "12,3 MB"},   {"ja", 0, "ゼロ KB"},
      {"ja", 1'500'000, "1.5 MB"},   {"ja", 999, "999 バイト"},      {"zh-Hant", 0, "零 KB"},
      {"zh-Hant", 2, "2 位元組"},     {"zh-Hant", 1'230'000'000, "1.23 GB"},
  };
  for (const auto& c : cases) {
    model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/" + c.language + ".lproj"));
    EXPECT_EQ(pages::byteCountText(c.bytes), c.text) << c.language << " " << c.bytes;
    EXPECT_EQ(pages::byteCountText(-c.bytes), c.bytes == 0 ? c.text : std::string("-") + c.text) << c.language;
  }
  model::LanguageBundle::set(std::nullopt);
  EXPECT_EQ(pages::byteCountText(0), "Zero KB") << "no language bundle: English";
}

// Paths and addresses give way in the middle: where they start and how they
// end both stay, and the text fits the width.
TEST(PagesListText, PathsKeepBothEndsWhenCut) {
  settingstest::ensureQtApp();
  const QFont font;
  const QFontMetrics metrics(font);
  const struct {
    QString text;
    int width;  // in average characters
  } cases[] = {
      {"/home/tester/Projects/customer-archive-2019/quarterly-reports/final/beach-sunset.jpg", 30},
      {"/tmp/sweepora-fixture-1234/Documents/beach copy.jpg", 24},
      {"http://127.0.0.1:18977/tracking/session/abcdef/lang/de/page-one", 28},
      {"http://127.0.0.1:18977/tracking/session/abcdef/lang/de/page-two", 28},
      {"/a/short.txt", 40},
  };
  for (const auto& c : cases) {
    const int width = metrics.averageCharWidth() * c.width;
    const QString shown = pages::middleElided(c.text, font, width);
    EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
    if (metrics.horizontalAdvance(c.text) <= width) {
      EXPECT_EQ(shown, c.text);
      continue;
    }
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(c.text.left(8))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(c.text.right(8))) << shown.toStdString();
  }
  // Two addresses that differ only at their end stay apart.
  EXPECT_NE(pages::middleElided(cases[2].text, font, metrics.averageCharWidth() * 28),
            pages::middleElided(cases[3].text, font, metrics.averageCharWidth() * 28));
}

TEST(PagesListText, CutsAfterFortyUnitsWithoutSplittingAPair) {
  const std::string forty(40, 'a');
  EXPECT_EQ(pages::listText(forty).shown, forty);
  EXPECT_FALSE(pages::listText(forty).cut);
  EXPECT_EQ(pages::listText(forty + "b").shown, forty + "...");
  EXPECT_TRUE(pages::listText(forty + "b").cut);

  // 39 units, then a character of two UTF-16 units: it would straddle the limit.
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600
  const std::string straddling = std::string(39, 'a') + emoji + "z";
  EXPECT_EQ(pages::listText(straddling).shown, std::string(39, 'a') + "...");
  // 38 + 2 = 40 units: whole.
  EXPECT_EQ(pages::listText(std::string(38, 'a') + emoji).shown, std::string(38, 'a') + emoji);
  // Characters of the BMP count one unit whatever their UTF-8 length.
  std::string accents;
  for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";  // é
  EXPECT_EQ(pages::listText(accents).shown, accents);
  // Bytes that are not UTF-8 count one each and pass through.
  const std::string raw = std::string(40, '\xFF') + "x";
  EXPECT_EQ(pages::listText(raw).shown, std::string(40, '\xFF') + "...");
}

TEST(PagesScanPercent, WholeNumberHeldToAHundred) {
  EXPECT_EQ(pages::scanPercentText(0.257), "26%");
  EXPECT_EQ(pages::scanPercentText(1.2), "100%");
  EXPECT_EQ(pages::scanPercentText(-0.1), "0%");
  EXPECT_EQ(pages::scanPercentText(std::nan("")), "0%");
  EXPECT_EQ(pages::scanPercentText(1.0), "100%");
}

}  // namespace
