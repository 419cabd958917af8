#pragma once
// A table read from one bundle resource, kept for the run: the bundle's
// resources do not change while the application runs, and the pages look
// styles and texts up for every row they draw. The table is read again only
// when the resource path changes (another edition or a test's fixture bundle).
// Thread-safe; a reader keeps its table alive while it uses it.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace settings {

template <class Table>
class ResourceTableCache {
 public:
  std::shared_ptr<const Table> get(const std::string& path, const std::function<Table(const std::string&)>& load) {
    std::lock_guard lock(mutex_);
    if (!table_ || path != path_) {
      table_ = std::make_shared<const Table>(load(path));
      path_ = path;
    }
    return table_;
  }

 private:
  std::mutex mutex_;
  std::string path_;
  std::shared_ptr<const Table> table_;
};

}  // namespace settings
