#include "platform/host/host_model.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/host/host_read.h"

namespace platform::host {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// What board makers write when they leave a field unfilled.
bool isPlaceholder(std::string_view text) {
  static constexpr std::array<std::string_view, 14> kPlaceholders = {
      "To Be Filled By O.E.M.", "To be filled by OEM", "System Product Name", "System manufacturer",
      "System Manufacturer",    "System Version",      "Default string",      "Not Specified",
      "Not Applicable",         "None",                "O.E.M.",              "OEM",
      "Undefined",              "Type1ProductConfigId"};
  return std::any_of(kPlaceholders.begin(), kPlaceholders.end(),
                     [text](std::string_view p) { return sameLetters(text, p); });
}

std::string dmiField(const std::string& root, std::string_view name) {
  const auto text = readHostFile(hostPath(root, "/sys/class/dmi/id/" + std::string(name)));
  if (!text.ok()) return {};
  const auto all = lines(text.value);
  const std::string_view value = all.empty() ? std::string_view() : trimmed(all.front());
  return isPlaceholder(value) ? std::string() : std::string(value);
}

}  // namespace

std::string modelIdentifier(const std::string& root) {
  const auto text = readHostFile(hostPath(root, "/sys/class/dmi/id/product_name"));
  if (!text.ok()) return "Unknown";
  const auto all = lines(text.value);
  const std::string_view name = all.empty() ? std::string_view() : trimmed(all.front());
  return name.empty() ? "Unknown" : std::string(name);
}

MachineModel readMachineModel(const std::string& root) {
  return {dmiField(root, "sys_vendor"), dmiField(root, "product_name"), dmiField(root, "product_version")};
}

}  // namespace platform::host
