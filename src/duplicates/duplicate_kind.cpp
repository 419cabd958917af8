/*
 * Tells whether a type identifier belongs to a kind by searching it for that kind's needles. The
 * four named kinds are tested independently, and other is the complement of them all, so every
 * string, even an empty one, is of at least one kind.
 */
#include "duplicates/duplicate_kind.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>

namespace duplicates {
namespace {

// Needles with blanks match no type identifier; they stay so that a type
// given as a description would be recognised all the same.
constexpr std::array<std::string_view, 2> kVideo = {"MPEG-4", "movie"};
constexpr std::array<std::string_view, 2> kMusic = {"MP3", "Waveform"};
constexpr std::array<std::string_view, 4> kImage = {"Portable Network Graphics image", "JPEG",
                                                    "Graphics Interchange Format", "PNG"};
// A needle may match anywhere in the identifier; "com.adobe.pdf" holds none from the four lists
// and so counts as other.
constexpr std::array<std::string_view, 2> kDocuments = {"Pages Publication", "Document"};

bool containsIgnoringCase(std::string_view text, std::string_view needle) {
  // tolower is undefined for negative values except EOF, hence the step through unsigned char.
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                        [&](char a, char b) { return lower(a) == lower(b); });
  return it != text.end();
}

bool containsAny(std::string_view type, std::span<const std::string_view> needles) {
  return std::any_of(needles.begin(), needles.end(),
                     [type](std::string_view needle) { return containsIgnoringCase(type, needle); });
}

}  // namespace

bool isOfKind(std::string_view type, DuplicateKind kind) {
  switch (kind) {
    case DuplicateKind::video:
      return containsAny(type, kVideo);
    case DuplicateKind::music:
      return containsAny(type, kMusic);
    case DuplicateKind::image:
      return containsAny(type, kImage);
    case DuplicateKind::documents:
      return containsAny(type, kDocuments);
    case DuplicateKind::other:
      return !containsAny(type, kVideo) && !containsAny(type, kMusic) && !containsAny(type, kImage) &&
             !containsAny(type, kDocuments);
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return false;
}

}  // namespace duplicates
