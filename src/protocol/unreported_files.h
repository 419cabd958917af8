#pragma once
// The files of one operation request not yet reported as processed: what a
// request whose connection closes early ends with. Keeps the request's order;
// a string sent twice needs two reports.
#include <string>
#include <vector>

namespace platform {

class UnreportedFiles {
 public:
  UnreportedFiles() = default;
  explicit UnreportedFiles(std::vector<std::string> urls)
      : urls_(std::move(urls)), reported_(urls_.size(), false) {}

  void markReported(const std::string& url) {
    for (size_t i = 0; i < urls_.size(); ++i) {
      if (reported_[i] || urls_[i] != url) continue;
      reported_[i] = true;
      return;
    }
  }

  std::vector<std::string> remaining() const {
    std::vector<std::string> left;
    for (size_t i = 0; i < urls_.size(); ++i)
      if (!reported_[i]) left.push_back(urls_[i]);
    return left;
  }

 private:
  std::vector<std::string> urls_;
  std::vector<bool> reported_;
};

}  // namespace platform
