/*
 * Writes and deletes numbered process folders below a given root, so one test can start and end
 * fake processes while it runs.
 */
#include "fake_proc.h"

#include <fstream>

namespace overviewtest {

void addProcess(const std::filesystem::path& root, const FakeProcess& p) {
  const auto folder = root / "proc" / std::to_string(p.pid);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "stat") << p.pid << " (" << p.shortName << ") S 1 " << p.pid
                                 << " 0 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 100\n";
  // The Uid line holds four ids, real, effective, saved and filesystem, here all the same.
  std::ofstream(folder / "status") << "Name:\t" << p.shortName << "\nUid:\t" << p.uid << "\t" << p.uid << "\t" << p.uid
                                   << "\t" << p.uid << "\n";
  // Throws if the link exists, so remove a pid before adding it again.
  if (p.exe) std::filesystem::create_symlink(*p.exe, folder / "exe");
  if (p.cmdline) std::ofstream(folder / "cmdline", std::ios::binary) << *p.cmdline;
}

void removeProcess(const std::filesystem::path& root, int64_t pid) {
  std::filesystem::remove_all(root / "proc" / std::to_string(pid));
}

}  // namespace overviewtest
