#pragma once
// PrivateStoreCopy is a copy of a WAL-mode store and its log in a folder of
// its own below the temporary folder. A store whose log holds pages but that
// has no "-shm" beside it cannot be read in place without SQLite creating one
// in the browser's folder; its copy can, and still holds every page of the
// log. The folder and everything SQLite adds to it go with the object.
//
// Owned by the SQLite session that reads it; used on that session's thread.
#include <memory>
#include <string>

namespace privacy {

class PrivateStoreCopy {
 public:
  // Copies `store` and `store`-wal (regular files, links never followed).
  // Null when either cannot be read or copied; nothing is left behind then.
  static std::unique_ptr<PrivateStoreCopy> make(const std::string& store);

  ~PrivateStoreCopy();
  PrivateStoreCopy(const PrivateStoreCopy&) = delete;
  PrivateStoreCopy& operator=(const PrivateStoreCopy&) = delete;

  // The copied store, with its log beside it under the matching name.
  const std::string& path() const { return store_; }

 private:
  explicit PrivateStoreCopy(std::string folder) : folder_(std::move(folder)) {}

  std::string folder_;
  std::string store_;
};

}  // namespace privacy
