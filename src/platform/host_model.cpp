/*
 * Returns the first line of the DMI product name below the given root, without surrounding
 * whitespace, or "Unknown" when it cannot be read or is blank.
 */
#include "platform/host_model.h"

#include <fstream>
#include <sstream>

namespace platform::host {

std::string modelIdentifier(const std::string& root) {
  std::string base = root.empty() || root == "/" ? std::string() : root;
  std::ifstream in(base + "/sys/class/dmi/id/product_name");
  std::string line;
  if (!in || !std::getline(in, line)) return "Unknown";
  auto first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "Unknown";
  auto last = line.find_last_not_of(" \t\r\n");
  return line.substr(first, last - first + 1);
}

}  // namespace platform::host
