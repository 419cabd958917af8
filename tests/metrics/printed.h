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

// "ERROR - <path of the source file>:<rest>\n" for a source file named
// `file` (the path itself is the build's).
MATCHER_P3(IsLine, level, file, rest, "is one line \"" + std::string(level) + " - .../" + file + ":" + rest + "\"") {
  const std::string head = std::string(level) + " - ", tail = "/" + std::string(file) + ":" + rest + "\n";
  return arg.rfind(head, 0) == 0 && arg.size() >= head.size() + tail.size() &&
         arg.compare(arg.size() - tail.size(), tail.size(), tail) == 0 && arg.find('\n') == arg.size() - 1;
}

}  // namespace metricstest
