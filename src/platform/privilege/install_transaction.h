#pragma once
// The files of one helper install, put in place all or none. Each file is
// written beside its place and renamed over it, so a reader sees the old file
// or the whole new one; what it replaced is kept aside until the install is
// committed. An install that is not committed (a later file or a step after
// the files failed) is undone when the object goes: every file it placed is
// removed or its earlier version put back, and every folder it created is
// removed again while empty.
//
// Made on the stack by the root side of the install; owned by no one else.
// Owned by root, and not writable by others, when run as root.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::helper_install {

class InstallTransaction {
 public:
  InstallTransaction() = default;
  ~InstallTransaction();
  InstallTransaction(const InstallTransaction&) = delete;
  InstallTransaction& operator=(const InstallTransaction&) = delete;

  // Puts `content` at `path` with `mode`, creating its missing folders
  // (0755; none may be a link, or open to others when run as root). False
  // when it could not; nothing of that one file is left then.
  bool place(const std::string& path, std::string_view content, mode_t mode);
  // Whether `path` held a file before this install placed one there.
  bool replaced(const std::string& path) const;

  // Keeps everything placed and drops what it replaced.
  void commit();
  // Undoes everything placed so far, now; the object is then empty.
  void rollBack();

 private:
  struct Placed {
    std::string path;
    std::string aside;  // where the file it replaced waits; empty when there was none
  };
  std::vector<Placed> placed_;
  std::vector<std::string> createdFolders_;  // in creation order
};

}  // namespace platform::helper_install
