/*
 * Builds small proc trees in temporary folders and checks what is read back from them: the list of
 * process ids, one process's record, and the architecture of its executable. elfHeader and
 * statLine produce the file contents, and ProcTree places them under a pid's folder. Each test
 * fills its tree first and then reads it through the folder's path, so no real process is
 * involved. The one exception is the architecture of a kernel thread, which is compared with the
 * running kernel.
 */
#include "platform/host/host_process.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/host/host_identity.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::host;

// The first 20 bytes of an ELF file: class, byte order and machine.
std::string elfHeader(bool is64, bool bigEndian, uint16_t machine) {
  // Starting from 20 zero bytes leaves the fields that are not set below at 0.
  std::string h(20, '\0');
  h[0] = 0x7F, h[1] = 'E', h[2] = 'L', h[3] = 'F';
  h[4] = is64 ? 2 : 1;
  h[5] = bigEndian ? 2 : 1;
  h[6] = 1;
  // The machine number takes bytes 18 and 19 in the file's own byte order. Little-endian 62 puts
  // 0x3E in byte 18 and 0 in byte 19; big-endian 21 puts 0 in byte 18 and 0x15 in byte 19.
  h[bigEndian ? 18 : 19] = static_cast<char>(machine >> 8);
  h[bigEndian ? 19 : 18] = static_cast<char>(machine & 0xFF);
  return h;
}

// A stat line: the fields after the command up to num_threads.
std::string statLine(int pid, const std::string& command, char state, int ppid, int pgid, uint64_t flags,
                     int threads) {
  // The position of each field counts: flags is the 9th and the thread count the 20th, so the
  // zeros between them must keep their number.
  return std::to_string(pid) + " (" + command + ") " + state + " " + std::to_string(ppid) + " " +
         std::to_string(pgid) + " 0 0 -1 " + std::to_string(flags) + " 0 0 0 0 0 0 0 0 20 0 " +
         std::to_string(threads) + " 0 100 0\n";
}

struct ProcTree {
  testsupport::TempDir dir;
  // Without exe no such file is written, which is how a process without a readable executable
  // looks here. The contents go into a plain file, not a link as in a real proc folder.
  void add(int pid, const std::string& stat, const std::string& uidLine, const std::string* exe = nullptr) const {
    std::string base = "proc/" + std::to_string(pid) + "/";
    dir.writeFile(base + "stat", stat);
    dir.writeFile(base + "status", "Name:\tx\nState:\tS (sleeping)\n" + uidLine + "Gid:\t0\t0\t0\t0\n");
    if (exe) dir.writeFile(base + "exe", *exe);
  }
};

TEST(HostProcess, IdsAreTheNumberedFolders) {
  ProcTree t;
  for (const char* name : {"proc/1/stat", "proc/300/stat", "proc/42/stat", "proc/self/stat", "proc/7x/stat"})
    t.dir.writeFile(name, "");
  t.dir.writeFile("proc/uptime", "1 1");
  // The ids are ordered as numbers, where text order would put 300 before 42. "self", "7x" and the
  // plain file "uptime" are left out.
  EXPECT_EQ(readProcessIds(t.dir.str()).value, (std::vector<int64_t>{1, 42, 300}));
  EXPECT_EQ(readProcessIds(t.dir.str() + "/missing").error, ENOENT);
}

TEST(HostProcess, Records) {
  ProcTree t;
  const std::string x86_64 = elfHeader(true, false, 62);
  t.add(1, statLine(1, "systemd", 'S', 0, 1, 0x400100, 1), "Uid:\t0\t0\t0\t0\n", &x86_64);
  t.add(2, statLine(2, "kthreadd", 'S', 0, 0, 0x208040, 1), "Uid:\t0\t0\t0\t0\n");
  // The name contains ") " itself, so the command ends at the last closing parenthesis, not the
  // first. The effective uid 4294967294 does not fit a signed 32-bit number.
  t.add(40, statLine(40, "(sd-pam) x", 'R', 1, 40, 0, 3), "Uid:\t1000\t4294967294\t1000\t1000\n");
  // The é is valid UTF-8 and stays; the lone 0xFF becomes the replacement character, EF BF BD.
  t.add(41, statLine(41, "caf\xC3\xA9\xFF", 'Z', 40, 40, 0, 1), "Uid:\t1000\t1000\t1000\t1000\n");
  t.dir.makeDir("proc/50/stat");                                   // unreadable record
  t.dir.writeFile("proc/51/stat", "51 (cut short) S 1\n");          // too few fields
  // The stat line is complete, but the uid comes from the status file, so a process without one
  // fails as a whole.
  t.dir.writeFile("proc/52/stat", statLine(52, "no status", 'S', 1, 1, 0, 1));

  struct Case {
    int pid;
    int error;
    int64_t ppid, pgid;
    uint32_t uid;
    const char* command;
    char state;
    int64_t threads;
    bool kernelThread;
  } cases[] = {
      {1, 0, 0, 1, 0, "systemd", 'S', 1, false},
      {2, 0, 0, 0, 0, "kthreadd", 'S', 1, true},
      {40, 0, 1, 40, 4294967294u, "(sd-pam) x", 'R', 3, false},  // effective uid; parentheses in the name
      {41, 0, 40, 40, 1000, "caf\xC3\xA9\xEF\xBF\xBD", 'Z', 1, false},
      {50, EISDIR, 0, 0, 0, "", 0, 0, false},
      {51, EINVAL, 0, 0, 0, "", 0, 0, false},
      {52, ENOENT, 0, 0, 0, "", 0, 0, false},
      {99, ENOENT, 0, 0, 0, "", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pid);
    auto p = readProcess(t.dir.str(), c.pid);
    EXPECT_EQ(p.error, c.error);
    // A failed row is done here; its remaining columns are only fillers.
    if (c.error) continue;
    EXPECT_EQ(p.value.pid, c.pid);
    EXPECT_EQ(p.value.ppid, c.ppid);
    EXPECT_EQ(p.value.pgid, c.pgid);
    EXPECT_EQ(p.value.uid, c.uid);
    EXPECT_EQ(p.value.command, c.command);
    EXPECT_EQ(p.value.state, c.state);
    EXPECT_EQ(p.value.threads, c.threads);
    EXPECT_EQ(p.value.kernelThread, c.kernelThread);
  }
}

TEST(HostProcess, ArchitectureOfTheExecutable) {
  ProcTree t;
  const std::string exes[] = {elfHeader(true, false, 62), elfHeader(false, false, 3), elfHeader(true, false, 183),
                              elfHeader(true, true, 21), elfHeader(true, false, 243), "#!/bin/sh\necho not elf\n"};
  // Executable i belongs to pid 10 + i, so the order of exes must match the cases below, and the 6
  // must match its length.
  for (int i = 0; i < 6; ++i) t.add(10 + i, statLine(10 + i, "p", 'S', 1, 1, 0, 1), "Uid:\t0\t0\t0\t0\n", &exes[i]);
  t.add(20, statLine(20, "no exe", 'Z', 1, 1, 0, 1), "Uid:\t0\t0\t0\t0\n");
  t.add(2, statLine(2, "kthreadd", 'S', 0, 0, 0x208040, 1), "Uid:\t0\t0\t0\t0\n");
  // An ELF file for a machine without a CpuArch of its own (243) is unknown without an error,
  // while a file that is not ELF gives ENOEXEC.
  struct Case {
    int pid;
    CpuArch arch;
    int error;
  } cases[] = {
      {10, CpuArch::x86_64, 0},   {11, CpuArch::x86, 0},     {12, CpuArch::arm64, 0},
      {13, CpuArch::powerpc64, 0}, {14, CpuArch::unknown, 0}, {15, CpuArch::unknown, ENOEXEC},
      {20, CpuArch::unknown, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pid);
    auto arch = readProcessArch(t.dir.str(), c.pid);
    EXPECT_EQ(arch.error, c.error);
    // Checked on failure as well: the value must then be unknown.
    EXPECT_EQ(arch.value, c.arch);
  }
  // A kernel thread has no executable and runs as the kernel does.
  auto kernelThread = readProcessArch(t.dir.str(), 2);
  EXPECT_TRUE(kernelThread.ok());
  // The answer depends on the machine running the test, so the value is compared only where it is
  // known to be x86_64.
  if (readKernelIdentity().value.machine == "x86_64") {
    EXPECT_EQ(kernelThread.value, CpuArch::x86_64);
  }
}

}  // namespace
