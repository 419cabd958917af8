// Byte counts, cut list texts and scan percentages.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "pages/framework/byte_count_text.h"
#include "pages/framework/list_text.h"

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
