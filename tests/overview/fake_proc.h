#pragma once
// A /proc below a test's system root with just the files the process readers
// use: stat, status, and an exe link and cmdline when given.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace overviewtest {

struct FakeProcess {
  int64_t pid = 0;
  uid_t uid = 0;
  std::string shortName{};
  // Where the exe link points (it need not exist); none: no link, as for
  // another user's process the reader may not inspect.
  std::optional<std::string> exe = std::nullopt;
  // The arguments joined by NULs; none: no cmdline file.
  std::optional<std::string> cmdline = std::nullopt;
};

void addProcess(const std::filesystem::path& root, const FakeProcess& process);
void removeProcess(const std::filesystem::path& root, int64_t pid);

}  // namespace overviewtest
