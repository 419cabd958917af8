#include "pages/modules/detail/same_file_index.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace pages {
namespace {

size_t hashOf(std::string_view url) { return std::hash<std::string_view>{}(url); }

}  // namespace

bool SameFileIndex::builtFor(const std::vector<model::Category>& categories) const {
  if (builds_ == 0 || categories.size() != counts_.size()) return false;
  for (size_t c = 0; c < categories.size(); ++c) {
    const auto& files = categories[c].files;
    if (files.size() != counts_[c]) return false;
    if ((files.empty() ? nullptr : files.front()) != firsts_[c]) return false;
  }
  return true;
}

void SameFileIndex::build(const std::vector<model::Category>& categories) {
  ++builds_;
  places_.clear();
  counts_.clear();
  firsts_.clear();
  size_t total = 0;
  for (const auto& category : categories) total += category.files.size();
  std::vector<Place> all;
  all.reserve(total);
  for (size_t c = 0; c < categories.size(); ++c) {
    const auto& files = categories[c].files;
    counts_.push_back(files.size());
    firsts_.push_back(files.empty() ? nullptr : files.front());
    for (size_t f = 0; f < files.size(); ++f)
      all.push_back({hashOf(files[f]->url.absoluteString()), static_cast<int64_t>(c), static_cast<int64_t>(f)});
  }
  std::sort(all.begin(), all.end(), [](const Place& a, const Place& b) { return a.hash < b.hash; });
  for (size_t i = 0; i < all.size();) {
    size_t end = i + 1;
    while (end < all.size() && all[end].hash == all[i].hash) ++end;
    if (end - i > 1) places_.insert(places_.end(), all.begin() + static_cast<std::ptrdiff_t>(i),
                                    all.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  slots_.assign(std::bit_ceil(std::max<size_t>(16, places_.size() * 2)), {0, 0});
  mask_ = slots_.size() - 1;
  for (size_t p = 0; p < places_.size(); ++p) {
    if (p > 0 && places_[p].hash == places_[p - 1].hash) continue;
    size_t at = places_[p].hash & mask_;
    while (slots_[at].second != 0) at = (at + 1) & mask_;
    slots_[at] = {places_[p].hash, p + 1};
  }
}

void SameFileIndex::collect(const std::vector<model::Category>& categories, std::string_view url, int64_t except,
                            std::map<int64_t, std::vector<int64_t>>& out) const {
  const size_t hash = hashOf(url);
  size_t at = hash & mask_;
  while (slots_[at].second != 0 && slots_[at].first != hash) at = (at + 1) & mask_;
  if (slots_[at].second == 0) return;
  for (auto it = places_.begin() + static_cast<std::ptrdiff_t>(slots_[at].second - 1);
       it != places_.end() && it->hash == hash; ++it) {
    if (it->category == except) continue;
    const auto& files = categories[static_cast<size_t>(it->category)].files;
    const auto& node = files[static_cast<size_t>(it->position)];
    // The record's own position is what the catalogue is addressed by.
    if (node->url.absoluteString() == url) out[it->category].push_back(node->findex);
  }
}

std::map<int64_t, std::vector<int64_t>> SameFileIndex::twins(const std::vector<model::Category>& categories,
                                                             std::string_view url, int64_t except) {
  return twins(categories, std::vector<std::string_view>{url}, except);
}

std::map<int64_t, std::vector<int64_t>> SameFileIndex::twins(const std::vector<model::Category>& categories,
                                                             const std::vector<std::string_view>& urls,
                                                             int64_t except) {
  if (!builtFor(categories)) build(categories);
  std::map<int64_t, std::vector<int64_t>> out;
  if (places_.empty()) return out;
  for (std::string_view url : urls) collect(categories, url, except, out);
  return out;
}

}  // namespace pages
