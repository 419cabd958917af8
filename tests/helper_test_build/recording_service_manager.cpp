#include "recording_service_manager.h"

#include <fstream>

namespace helper {

bool RecordingServiceManager::record(const std::string& line) {
  std::ofstream out(file_, std::ios::app);
  out << line << '\n';
  return static_cast<bool>(out);
}

}  // namespace helper
