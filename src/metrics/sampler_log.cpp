#include "metrics/sampler_log.h"

#include <cstdio>
#include <string>

#include "platform/core/log_util.h"

namespace metrics {

void printSamplerLine(std::string_view level, std::string_view sourceFile, std::string_view rest) {
  sourceFile = ::platform::sourcePathInRepository(sourceFile);
  std::string line;
  line.reserve(level.size() + sourceFile.size() + rest.size() + 5);
  line.append(level).append(" - ").append(sourceFile).append(":").append(rest).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace metrics
