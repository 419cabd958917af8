#pragma once
// The files of one operation request not yet reported as processed: what a
// request whose connection closes early ends with. Keeps the request's order;
// a string sent twice needs two reports, and a report marks the first of its
// occurrences still unreported.
//
// Reports come in the request's order, so a cursor past everything reported
// answers them in constant time; the first report out of that order builds an
// index of the strings, which answers the rest. Either way a whole request
// costs time linear in its length.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class UnreportedFiles {
 public:
  UnreportedFiles() = default;
  explicit UnreportedFiles(std::vector<std::string> urls)
      : urls_(std::move(urls)), reported_(urls_.size(), false) {}
  // The index points into urls_, which a copy or move would not carry along.
  UnreportedFiles(const UnreportedFiles& other)
      : urls_(other.urls_), reported_(other.reported_), cursor_(other.cursor_) {}
  UnreportedFiles(UnreportedFiles&& other) noexcept
      : urls_(std::move(other.urls_)), reported_(std::move(other.reported_)), cursor_(other.cursor_) {}
  UnreportedFiles& operator=(UnreportedFiles other) {
    urls_ = std::move(other.urls_);
    reported_ = std::move(other.reported_);
    cursor_ = other.cursor_;
    index_.clear();
    return *this;
  }

  void markReported(const std::string& url) {
    skipReported();
    if (cursor_ < urls_.size() && index_.empty() && urls_[cursor_] == url) {
      reported_[cursor_] = true;
      return;
    }
    if (index_.empty()) buildIndex();
    auto it = index_.find(url);
    if (it == index_.end()) return;
    auto& [next, positions] = it->second;
    while (next < positions.size() && reported_[positions[next]]) ++next;
    if (next < positions.size()) reported_[positions[next++]] = true;
  }

  std::vector<std::string> remaining() const {
    std::vector<std::string> left;
    for (size_t i = cursor_; i < urls_.size(); ++i)
      if (!reported_[i]) left.push_back(urls_[i]);
    return left;
  }

 private:
  void skipReported() {
    while (cursor_ < urls_.size() && reported_[cursor_]) ++cursor_;
  }
  void buildIndex() {
    for (size_t i = cursor_; i < urls_.size(); ++i)
      if (!reported_[i]) index_[urls_[i]].second.push_back(i);
  }

  std::vector<std::string> urls_;
  std::vector<bool> reported_;
  size_t cursor_ = 0;  // every entry before it is reported
  // Unreported positions of each string, in order, and how many of them
  // are known to be reported. Empty until a report comes out of order.
  std::unordered_map<std::string_view, std::pair<size_t, std::vector<size_t>>> index_;
};

}  // namespace platform
