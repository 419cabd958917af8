#pragma once
// A test system root: a folder (a staged install) in which programs run as on
// an installed machine, as any user. Each run() forks a keeper that takes a
// mount namespace of its own and, inside it only, binds the machine's /usr
// and /etc (read-only), /proc and /dev into the folder, then the test's own
// files and folders over places in it, and runs the program there (chroot).
// The folder itself gives the rest: /run, /tmp, /var/run, /root, and
// whatever the programs write (/Library, say). Nothing outside the namespace
// changes.
//
// The keeper collects every process the program leaves behind (it is their
// subreaper) and ends them when the program has ended, so a run leaves no
// process. Needs root.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace installtest {

class SystemRoot {
 public:
  // Lays out the folder's skeleton: mount points, /run, /tmp, the links of
  // a merged /usr as the machine has them.
  explicit SystemRoot(std::filesystem::path root);

  const std::filesystem::path& path() const { return root_; }
  // Binds `from` (a file or a folder outside) over `inside`, an absolute path
  // as seen inside, which must exist there (in the machine's /usr or /etc,
  // or made in the folder). Applies to later runs.
  void bindOver(const std::filesystem::path& from, const std::string& inside);

  struct Result {
    int status = -1;     // the program's exit status; -1 when it did not end in time or was killed
    std::string output;  // its standard output and error
    std::string error;   // why it could not be run at all
  };
  // Runs `argv` (argv[0] absolute inside) as `uid` (and its group) with only
  // `environment`. Waits up to `timeout`, then up to 2 s for the processes
  // it started to end by themselves before they are ended.
  Result run(const std::vector<std::string>& argv, const std::vector<std::string>& environment, uid_t uid,
             std::chrono::seconds timeout) const;

 private:
  struct Bind {
    std::string from;
    std::string over;  // full path below the folder
    bool readOnly = false;
  };
  std::filesystem::path root_;
  std::vector<Bind> binds_;
};

// Runs `argv` outside any root with `environment` added to the test's own;
// the exit status (-1 when it could not be run or was killed) and, in
// `output`, its standard output and error.
int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment, std::string* output);

}  // namespace installtest
