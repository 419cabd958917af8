#include "platform/core/log_util.h"

#include <cstdio>

namespace platform {
namespace {

// The extension of the system's own source files.
constexpr std::string_view kSourceExtension = "cpp";

}  // namespace

std::string_view sourcePathInRepository(std::string_view file) {
  // Every source is compiled from the same tree, so this file's own path
  // shows where the repository lies in this build.
  constexpr std::string_view self = __FILE__;
  constexpr std::string_view inRepository = "src/platform/core/log_util.cpp";
  if (self.ends_with(inRepository)) {
    const std::string_view root = self.substr(0, self.size() - inRepository.size());
    if (!root.empty() && file.starts_with(root)) return file.substr(root.size());
  }
  for (;;) {
    if (file.starts_with("./")) {
      file.remove_prefix(2);
    } else if (file.starts_with("../")) {
      file.remove_prefix(3);
    } else {
      return file;
    }
  }
}

std::string LogUtil::formatLine(std::string_view message, std::string_view fileName, std::string_view methodName,
                                int64_t lineNumber) {
  std::string file(fileName.substr(fileName.rfind('/') == std::string_view::npos ? 0 : fileName.rfind('/') + 1));
  for (auto at = file.find(kSourceExtension); at != std::string::npos; at = file.find(kSourceExtension, at))
    file.erase(at, kSourceExtension.size());
  std::string line = file;
  line += methodName;
  line += '[';
  line += std::to_string(lineNumber);
  line += "]:";
  line += message;
  return line;
}

void LogUtil::print(const std::string& line) {
  std::string whole = line + '\n';
  std::fwrite(whole.data(), 1, whole.size(), stdout);
  std::fflush(stdout);
}

void LogUtil::osLog(std::string_view message, const void* /*dso*/, LogType type) {
  switch (type) {
    case LogType::info:
      info(message, __FILE__, "os_log", __LINE__);
      break;
    case LogType::debug:
      debug(message, __FILE__, "os_log", __LINE__);
      break;
    case LogType::error:
    case LogType::fault:
      debug(message, __FILE__, "os_log", __LINE__);
      break;
  }
}

}  // namespace platform
