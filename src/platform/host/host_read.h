#pragma once
// Shared plumbing of the host readers: where a kernel file lives below a root
// folder, reading one whole, and the small parsers its text needs.
//
// Every host reader takes the root folder ("/" on a running system, a recorded
// tree in tests) and answers a `Reading`: the value, or the errno of the call
// that failed with the value left at its zero state, in the way the kernel
// queries these readers stand in for answer a record and a status.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/text.h"
#include "platform/core/unique_fd.h"

namespace platform::host {

template <class T>
struct Reading {
  T value{};
  int error = 0;  // errno of the failed call; 0 on success
  bool ok() const { return error == 0; }
};

// `absolutePath` below `root`; root "/" gives the path unchanged.
std::string hostPath(std::string_view root, std::string_view absolutePath);

// The whole content of a kernel or sysfs file. Kernel files report no size,
// so this reads to the end (at most 16 MiB).
Reading<std::string> readHostFile(const std::string& path);
// The same, relative to an open directory.
Reading<std::string> readHostFileAt(int dirFd, const std::string& name);

// The names in a folder, "." and ".." left out, sorted.
Reading<std::vector<std::string>> listFolder(const std::string& path);

// The text without leading and trailing blanks and line breaks.
std::string_view trimmed(std::string_view text);
// A whole decimal integer (blanks around it allowed); nothing otherwise.
std::optional<int64_t> parseInteger(std::string_view text);
std::optional<uint64_t> parseUnsigned(std::string_view text);
std::optional<double> parseReal(std::string_view text);
// The words of a line, split at blanks and tabs.
std::vector<std::string_view> words(std::string_view line);
// Lines without their line breaks; a last line without one is kept.
std::vector<std::string_view> lines(std::string_view text);

// The processor numbers of a CPU list as the kernel writes it ("0-3,5,7-8").
// Nothing when the text is not such a list.
std::optional<std::vector<uint64_t>> parseCpuList(std::string_view text);

}  // namespace platform::host
