#pragma once
// Sizes as the pages show them, in the file style of the desktop's byte
// counts: decimal units (1 KB = 1000 bytes), whole kilobytes, one decimal for
// megabytes, two above, trailing zeros dropped: "Zero KB", "1 byte",
// "999 bytes", "1 KB", "1.5 MB", "1.23 GB". The words and the decimal mark
// are the interface language's, as a platform formatter would write them
// ("Null KB", "1,5 MB", "1,5 Mo"…). Any thread.
#include <array>
#include <cstdint>
#include <string>

namespace pages {

// The words of one language; the English ones by default.
struct ByteCountWords {
  std::string zero = "Zero KB";
  std::string byte = "byte";
  std::string bytes = "bytes";
  std::string decimalMark = ".";
  std::array<std::string, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
};
// The words of the chosen interface language (model::LanguageBundle).
ByteCountWords currentByteCountWords();

std::string byteCountText(int64_t bytes, const ByteCountWords& words);
// In the chosen interface language.
std::string byteCountText(int64_t bytes);

}  // namespace pages
