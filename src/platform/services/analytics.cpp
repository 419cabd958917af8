/*
 * Appends usage events to a local log file as lines of JSON. logEvent formats the event with line,
 * then takes gMutex, picks the path and has append open the file, write and close it again. The
 * mutex guards the test path and also keeps writes from this process one after another.
 */
#include "platform/services/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <iostream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/core/atomic_file.h"
#include "platform/core/unique_fd.h"
#include "platform/fs/system_path.h"

namespace platform::analytics {
namespace {

std::mutex gMutex;
std::string gTestPath;  // guarded by gMutex

std::string defaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base = xdg != nullptr && xdg[0] == '/' ? std::string(xdg) : homeDirectory() + "/.local/share";
  return base + "/sweepora/analytics.log";
}

std::string line(std::string_view name, const Attributes& attributes) {
  nlohmann::ordered_json attrs = nlohmann::ordered_json::object();
  // Assigning by key means a repeated key keeps its first position but takes its last value.
  for (const auto& [key, value] : attributes) attrs[key] = value;
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  char stamp[32] = "";
  // UTC, hence the "Z"; the stamp stays an empty string if the time cannot be converted.
  if (::gmtime_r(&now, &utc) != nullptr) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  nlohmann::ordered_json event = {{"time", stamp}, {"event", std::string(name)}, {"attributes", std::move(attrs)}};
  // Titles come from file and catalogue names, which need not be UTF-8.
  return event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool append(const std::string& path, const std::string& text) {
  std::error_code ec;
  auto folder = std::filesystem::path(path).parent_path();
  // create_directories returns true only when it made a folder, so the mode of an existing one is
  // left alone.
  if (std::filesystem::create_directories(folder, ec)) ::chmod(folder.c_str(), 0700);
  // O_APPEND puts each write at the current end of the file, and O_NOFOLLOW makes the open fail
  // when the log's own name is a symbolic link.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  return fd.valid() && writeAll(fd.get(), text);
}

}  // namespace

std::string logFilePath() {
  std::lock_guard lock(gMutex);
  return gTestPath.empty() ? defaultPath() : gTestPath;
}

bool logEvent(std::string_view name, const Attributes& attributes) {
  const std::string text = line(name, attributes);
  std::lock_guard lock(gMutex);
  // The path is chosen here rather than through logFilePath, which would lock gMutex a second time
  // and deadlock.
  const std::string path = gTestPath.empty() ? defaultPath() : gTestPath;
  if (append(path, text)) return true;
  std::cerr << "Could not write the usage log " << path << ": " << std::strerror(errno) << std::endl;
  return false;
}

void setLogFileForTesting(std::string path) {
  std::lock_guard lock(gMutex);
  gTestPath = std::move(path);
}

}  // namespace platform::analytics
