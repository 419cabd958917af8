#include "metrics/process_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fixtures/host/host_fixtures.h"
#include "metrics/printed.h"
#include "support/temp_dir.h"

namespace {

using namespace metrics;
using metricstest::printedBy;
using hostfixtures::HostRoot;

TEST(ProcessAPI, StatusCodes) {
  struct Case {
    char state;
    int32_t code;
  } cases[] = {{'R', SRUN}, {'S', SSLEEP}, {'D', SSLEEP}, {'I', SSLEEP}, {'T', SSTOP},
               {'t', SSTOP}, {'Z', SZOMB}, {'X', SZOMB}, {'?', 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(ProcessAPI::statusOf(c.state), c.code) << c.state;
}

TEST(ProcessAPI, ListsReadableProcessesInPidOrder) {
  testsupport::TempDir t;
  std::string elf(20, '\0');
  elf[0] = 0x7F, elf[1] = 'E', elf[2] = 'L', elf[3] = 'F', elf[4] = 2, elf[5] = 1, elf[18] = 62;  // x86-64
  t.writeFile("proc/300/stat", "300 (Web Content) R 12 300 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 31 0 1 0\n");
  t.writeFile("proc/300/status", "Uid:\t1000\t4294967294\t1000\t1000\n");
  t.writeFile("proc/300/exe", elf);
  t.writeFile("proc/12/stat", "12 (bash) S 1 12 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 1 0\n");
  t.writeFile("proc/12/status", "Uid:\t0\t0\t0\t0\n");
  t.writeFile("proc/12/exe", elf);
  t.writeFile("proc/77/stat", "77 (defunct) Z 12 12 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 1 0\n");
  t.writeFile("proc/77/status", "Uid:\t0\t0\t0\t0\n");  // a zombie has no executable to read
  t.makeDir("proc/99/stat");                             // its record cannot be read: left out
  t.writeFile("proc/self", "");
  HostRoot root(t.str());

  std::vector<ProcessInfo> list;
  std::string printed = printedBy([&] { list = ProcessAPI::list(); });
  EXPECT_THAT(printed, testing::MatchesRegex("ERROR - .*/process_info\\.cpp:arch\\(pid:\\):[0-9]+ - -1\n"));

  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].pid, 12);
  EXPECT_EQ(list[0].command, "bash");
  EXPECT_EQ(list[0].arch, CPU_TYPE_X86_64);
  EXPECT_EQ(list[1].pid, 77);
  EXPECT_EQ(list[1].ppid, 12);
  EXPECT_EQ(list[1].arch, CPU_TYPE_ANY);
  EXPECT_EQ(list[1].status, SZOMB);
  EXPECT_EQ(list[2].pid, 300);
  EXPECT_EQ(list[2].ppid, 12);
  EXPECT_EQ(list[2].pgid, 300);
  EXPECT_EQ(list[2].uid, 4294967294) << "never negative";
  EXPECT_EQ(list[2].command, "Web Content");
  EXPECT_EQ(list[2].status, SRUN);
}

TEST(ProcessAPI, UnreadableProcessTable) {
  testsupport::TempDir empty;
  HostRoot root(empty.str());
  std::vector<ProcessInfo> list{ProcessInfo(1, 0, 1, 0, "x", 0, 0)};
  EXPECT_THAT(printedBy([&] { list = ProcessAPI::list(); }),
              metricstest::IsLine("ERROR", "process_info.cpp", "list() - Need root - kern_return_t: 2"));
  EXPECT_TRUE(list.empty());
}

}  // namespace
