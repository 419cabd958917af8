#pragma once
// A small logging utility: one line per message on standard output, made of
// the caller's source file name less its extension letters (the dot stays),
// the calling operation's name, "[", the line number, "]:" and the message,
// with nothing between the pieces:
//
//   LogUtil::debug("XPCService error: " + text, __FILE__, __func__, __LINE__);
//   // xpc_util.installHelper[42]:XPCService error: ...
//
// It has no levels that filter anything and no output but standard output;
// os_log() is shaped like the system log's call but prints through the same
// path. It holds no state and may be called from any thread; each line is
// written whole.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

enum class LogType { info, debug, error, fault };

// A source file's path as `__FILE__` gives it ("/home/me/sweepora/src/a/b.cpp",
// "../src/a/b.cpp"), made relative to the repository ("src/a/b.cpp"), so log
// lines never carry the build machine's folders. A path outside the
// repository comes back without its leading "./" and "../" steps.
std::string_view sourcePathInRepository(std::string_view file);

class LogUtil {
 public:
  LogUtil() = delete;

  // The line for a message, as log() prints it (without the newline).
  static std::string formatLine(std::string_view message, std::string_view fileName, std::string_view methodName,
                                int64_t lineNumber);

  template <class T>
  static void log(const T& message, std::string_view fileName, std::string_view methodName, int64_t lineNumber) {
    print(formatLine(textOf(message), fileName, methodName, lineNumber));
  }
  template <class T>
  static void debug(const T& message, std::string_view fileName, std::string_view methodName, int64_t lineNumber) {
    log(message, fileName, methodName, lineNumber);
  }
  template <class T>
  static void info(const T& message, std::string_view fileName, std::string_view methodName, int64_t lineNumber) {
    log(message, fileName, methodName, lineNumber);
  }

  // The message is printed as it is: format directives stay unexpanded, and
  // `dso` and the format arguments are not used.
  template <class... Args>
  static void os_log(const char* message, const void* dso = nullptr, LogType type = LogType::debug,
                     const Args&... /*arguments*/) {
    osLog(message ? message : "", dso, type);
  }

 private:
  template <class T>
  static std::string textOf(const T& message) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(message));
    } else {
      std::ostringstream out;
      out << std::boolalpha << message;
      return out.str();
    }
  }
  static void osLog(std::string_view message, const void* dso, LogType type);
  static void print(const std::string& line);
};

}  // namespace platform
