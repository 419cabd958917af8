#pragma once
// Every picture the application shows by name, with the freedesktop icon
// names a desktop icon theme offers for the same thing. The bundle's own
// picture ("images/<name>.svg" or ".png") stands in where the theme has none
// of them; a name with no fitting standard icon lists none and always shows
// the bundle's.
#include <span>
#include <string_view>
#include <vector>

namespace platform {

struct PictureRow {
  std::string_view name;
  // Most fitting first, separated by spaces; empty for bundle-only pictures.
  std::string_view themeNames;
};

std::span<const PictureRow> pictureTable();

// The theme names of a picture, in order; empty for an unlisted name.
std::vector<std::string_view> themeNamesOfPicture(std::string_view name);

}  // namespace platform
