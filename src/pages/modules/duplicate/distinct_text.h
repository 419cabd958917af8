#pragma once
// How the Duplicate and Similar lists write a copy's place and a group's
// title in a line too short for the whole text: one cut, an ellipsis in its
// place, put where it hides least of what tells the line from its
// neighbours. A copy keeps the part of its folder where it starts to differ
// from the group's other copies; a group keeps its title whole where its
// line holds it (else the part where it differs from every other title),
// and a title two groups share gets a second line with the folder, cut
// before the part where it differs, so that no two rows read alike.
//
// Texts are UTF-8 and never cut inside a character (a byte that is no UTF-8
// counts as a character of its own). Widths come from the caller's measure,
// the painter's font in the lists; any measure that grows with the text
// will do. No Qt; any thread.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pages::duplicate {

// The width of a UTF-8 text, in the caller's unit (pixels in the lists).
using TextWidth = std::function<int(std::string_view utf8)>;

inline constexpr std::string_view kCutMark = "\u2026";  // …

// `text` in at most `width`: whole when it fits. Otherwise the text from
// byte `keepFrom` on stays whole and the part before it is cut in its
// middle, keeping as much of its start and its end as fits. When not even
// the ellipsis and that end fit, the part before `keepFrom` goes and the
// rest is cut in its middle ("…/archive/pro…24/final"); when that does not
// fit either, the whole text is cut in its middle. Empty when not even the
// ellipsis fits.
std::string fitKeeping(std::string_view text, size_t keepFrom, int width, const TextWidth& widthOf);

// The folder of a path: "/a/b" for "/a/b/c.txt", "/" for "/c.txt", "" for a
// bare name.
std::string_view folderOf(std::string_view path);

// Where each folder starts to differ from the others: the length of the
// longest start it shares with another, whole components only ("/a" for
// "/a/x" beside "/a/xy"); the folder's whole length when there is no other
// or one is the same. fitKeeping keeps what follows.
std::vector<size_t> distinctFolderStarts(const std::vector<std::string_view>& folders);

// A group's row in two lines: its title, whole wherever the line holds it,
// and, when another group has the same title, the folder of its first copy
// below it. `keepFrom` is the byte from which the title differs from every
// other row's, `placeKeepFrom` the one from which the folder differs from
// the folders of the groups of the same title (fitKeeping's keepFrom).
struct GroupLabel {
  std::string text;
  size_t keepFrom = 0;
  std::string place;  // empty when no other group has the same title
  size_t placeKeepFrom = 0;
};
// One label per group, in order, from its title and the folder of its
// first copy.
std::vector<GroupLabel> groupLabels(const std::vector<std::string_view>& titles,
                                    const std::vector<std::string_view>& folders);

// A label as its two lines show it: the title cut only where the title line
// cannot hold it whole, the folder cut before its own part.
struct GroupLines {
  std::string title;
  std::string place;
};
GroupLines fitGroupLabel(const GroupLabel& label, int titleWidth, const TextWidth& titleWidthOf, int placeWidth,
                         const TextWidth& placeWidthOf);

}  // namespace pages::duplicate
