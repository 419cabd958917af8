#pragma once
// The kinds of duplicate groups the result pages offer, told from a group's
// type identifier by case-insensitive word needles ("public.jpeg" is an
// image, "public.mpeg-4" a video); a group matching no needle is "other".
#include <string_view>

namespace duplicates {

enum class DuplicateKind {
  video = 0,
  music = 1,
  image = 2,
  documents = 3,
  other = 4,
};

// A type whose identifier holds needles of two kinds is of both.
bool isOfKind(std::string_view type, DuplicateKind kind);

}  // namespace duplicates
