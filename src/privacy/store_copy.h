#pragma once
// PrivateStoreCopy is a copy of a store and the file beside it that holds
// pages the store itself does not (a WAL store's log, or the journal a
// crashed writer left) in a folder of its own below the temporary folder.
// Neither can be read in place without SQLite writing in the browser's
// folder: it would create a "-shm" for the log, or roll the store back from
// the journal. The copy can, and shows what the browser will show when it
// opens the store next. The folder and everything SQLite adds to it go with
// the object.
//
// Owned by the SQLite session that reads it; used on that session's thread.
#include <memory>
#include <string>

namespace privacy {

class PrivateStoreCopy {
 public:
  // Copies the store open at `storeFd` under `name`, and the file open at
  // `besideFd` under `name` + `suffix` ("-wal", "-journal"): both already
  // checked to be regular files. Null, with the reason in `why` and nothing
  // left behind, when either cannot be read or copied.
  static std::unique_ptr<PrivateStoreCopy> make(const std::string& name, int storeFd, const std::string& suffix,
                                                int besideFd, std::string& why);

  ~PrivateStoreCopy();
  PrivateStoreCopy(const PrivateStoreCopy&) = delete;
  PrivateStoreCopy& operator=(const PrivateStoreCopy&) = delete;

  // The copied store, by a real path (no link on the way), with its companion
  // beside it under the matching name.
  const std::string& path() const { return store_; }

 private:
  explicit PrivateStoreCopy(std::string folder) : folder_(std::move(folder)) {}

  std::string folder_;
  std::string store_;
};

}  // namespace privacy
