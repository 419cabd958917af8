#pragma once
// What a call prints to standard output (the samplers' report lines).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace metricstest {

template <class F>
std::string printedBy(F&& call) {
  testing::internal::CaptureStdout();
  std::forward<F>(call)();
  return testing::internal::GetCapturedStdout();
}

// "ERROR - src/<folder>/<file>:<rest>\n": the source file named from the
// repository, never by the build machine's path; `file` is that path or its
// last part.
MATCHER_P3(IsLine, level, file, rest, "is one line \"" + std::string(level) + " - src/.../" + file + ":" + rest + "\"") {
  const std::string head = std::string(level) + " - ", tail = ":" + std::string(rest) + "\n";
  if (arg.rfind(head, 0) != 0 || arg.size() < head.size() + tail.size() || arg.find('\n') != arg.size() - 1) return false;
  if (arg.compare(arg.size() - tail.size(), tail.size(), tail) != 0) return false;
  const std::string path = arg.substr(head.size(), arg.size() - head.size() - tail.size());
  return path.rfind("src/", 0) == 0 && (path == file || path.ends_with("/" + std::string(file)));
}

}  // namespace metricstest
