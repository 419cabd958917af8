#include "pages/modules/duplicate/distinct_text.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

namespace pages::duplicate {
namespace {

// Bytes of the character starting at text[i]; 1 for a byte that is no UTF-8.
size_t charLength(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 1;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  return length;
}

// Where the characters of `text` start, and its size last.
std::vector<size_t> boundaries(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += charLength(text, i)) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// `region` cut to `kept` of its characters (half of them, rounded up, from
// its start, the rest from its end), then `after` whole.
std::string cut(std::string_view region, const std::vector<size_t>& starts, size_t kept, std::string_view after) {
  const size_t chars = starts.size() - 1;
  const size_t head = (kept + 1) / 2;
  const size_t tailStart = starts[chars - (kept - head)];
  std::string out(region.substr(0, starts[head]));
  out += kCutMark;
  out += region.substr(tailStart);
  out += after;
  return out;
}

// The cut of `region` that keeps the most of it in `width`, after `before`
// and before `after`; none when the region is empty or not even the
// ellipsis fits with them.
std::optional<std::string> widestCut(std::string_view before, std::string_view region, std::string_view after,
                                     int width, const TextWidth& widthOf) {
  const std::vector<size_t> starts = boundaries(region);
  const size_t chars = starts.size() - 1;
  auto shown = [&](size_t kept) { return std::string(before) + cut(region, starts, kept, after); };
  if (chars == 0 || widthOf(shown(0)) > width) return std::nullopt;
  size_t fits = 0;
  size_t tooWide = chars;  // keeping every character would be no cut at all
  while (tooWide - fits > 1) {
    const size_t kept = fits + (tooWide - fits) / 2;
    if (widthOf(shown(kept)) <= width)
      fits = kept;
    else
      tooWide = kept;
  }
  return shown(fits);
}

// The length of the start `a` and `b` share, in bytes.
size_t commonStart(std::string_view a, std::string_view b) {
  return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

// The length of the start `a` and `b` share, whole components only.
size_t sharedComponents(std::string_view a, std::string_view b) {
  const size_t same = commonStart(a, b);
  const bool endsA = same == a.size() || a[same] == '/';
  const bool endsB = same == b.size() || b[same] == '/';
  if (endsA && endsB) return same;
  if (same == 0) return 0;
  const size_t slash = a.rfind('/', same - 1);
  return slash == std::string_view::npos ? 0 : slash;
}

// The longest start of `a` and `b`, in bytes, ending on a character of `a`.
size_t sharedStart(std::string_view a, std::string_view b) {
  const size_t same = commonStart(a, b);
  size_t start = 0;
  for (size_t i = 0; i < same;) {
    const size_t next = i + charLength(a, i);
    if (next > same) break;
    start = i = next;
  }
  return start;
}

// The positions 0 to n-1 in the order `less` puts them, equal ones as they were.
std::vector<size_t> orderBy(size_t n, const std::function<bool(size_t, size_t)>& less) {
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), less);
  return order;
}

// For each place in `order`, the most `shared` gives for its item with the
// items before and after it: against sorted texts, the most it shares with
// any other.
std::vector<size_t> mostSharedWithNeighbours(const std::vector<size_t>& order,
                                             const std::function<size_t(size_t, size_t)>& shared) {
  std::vector<size_t> most(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    if (k > 0) most[k] = std::max(most[k], shared(order[k], order[k - 1]));
    if (k + 1 < order.size()) most[k] = std::max(most[k], shared(order[k], order[k + 1]));
  }
  return most;
}

}  // namespace

std::string fitKeeping(std::string_view text, size_t keepFrom, int width, const TextWidth& widthOf) {
  if (widthOf(text) <= width) return std::string(text);
  const std::vector<size_t> starts = boundaries(text);
  keepFrom = *std::prev(std::upper_bound(starts.begin(), starts.end(), std::min(keepFrom, text.size())));
  if (auto kept = widestCut({}, text.substr(0, keepFrom), text.substr(keepFrom), width, widthOf)) return *kept;
  if (keepFrom > 0)
    if (auto rest = widestCut(kCutMark, text.substr(keepFrom), {}, width, widthOf)) return *rest;
  if (auto whole = widestCut({}, text, {}, width, widthOf)) return *whole;
  return {};
}

std::string_view folderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::vector<size_t> distinctFolderStarts(const std::vector<std::string_view>& folders) {
  const size_t n = folders.size();
  if (n == 1) return {folders[0].size()};
  const std::vector<size_t> order = orderBy(n, [&folders](size_t a, size_t b) { return folders[a] < folders[b]; });
  const std::vector<size_t> most = mostSharedWithNeighbours(
      order, [&folders](size_t a, size_t b) { return sharedComponents(folders[a], folders[b]); });
  std::vector<size_t> starts(n);
  for (size_t k = 0; k < n; ++k) starts[order[k]] = most[k];
  return starts;
}

std::vector<GroupLabel> groupLabels(const std::vector<std::string_view>& titles,
                                    const std::vector<std::string_view>& folders) {
  const size_t n = titles.size();
  std::vector<GroupLabel> labels(n);
  for (size_t i = 0; i < n; ++i) labels[i].text = titles[i];
  auto folderAt = [&folders](size_t i) { return i < folders.size() ? folders[i] : std::string_view(); };

  // Titles several groups share: each gets its folder, kept from where it
  // differs from the folders of the others of that title.
  std::vector<size_t> order = orderBy(n, [&titles](size_t a, size_t b) { return titles[a] < titles[b]; });
  for (size_t first = 0; first < n;) {
    size_t end = first + 1;
    while (end < n && titles[order[end]] == titles[order[first]]) ++end;
    if (end - first > 1) {
      std::vector<std::string_view> run;
      for (size_t k = first; k < end; ++k) run.push_back(folderAt(order[k]));
      const std::vector<size_t> starts = distinctFolderStarts(run);
      for (size_t k = first; k < end; ++k) {
        GroupLabel& label = labels[order[k]];
        label.place = run[k - first];
        label.placeKeepFrom = starts[k - first];
      }
    }
    first = end;
  }

  // Each title differs from its nearest ones in byte order from its longest
  // start shared with either of them on.
  const std::vector<size_t> keepFrom = mostSharedWithNeighbours(
      order, [&titles](size_t a, size_t b) { return sharedStart(titles[a], titles[b]); });
  for (size_t k = 0; k < n; ++k) labels[order[k]].keepFrom = keepFrom[k];
  return labels;
}

GroupLines fitGroupLabel(const GroupLabel& label, int titleWidth, const TextWidth& titleWidthOf, int placeWidth,
                         const TextWidth& placeWidthOf) {
  GroupLines lines;
  lines.title = fitKeeping(label.text, label.keepFrom, titleWidth, titleWidthOf);
  if (!label.place.empty()) lines.place = fitKeeping(label.place, label.placeKeepFrom, placeWidth, placeWidthOf);
  return lines;
}

}  // namespace pages::duplicate
