#pragma once
// The machine's hardware model: the identifier (the counterpart of
// "hw.model") and the maker's names from the firmware's DMI table.
#include <string>

namespace platform::host {

// Read from <root>/sys/class/dmi/id/product_name, trimmed; "Unknown" when the
// firmware does not say. `root` lets tests feed a recorded tree.
std::string modelIdentifier(const std::string& root = "/");

// <root>/sys/class/dmi/id/{sys_vendor,product_name,product_version}, each
// trimmed; empty where the file is missing or holds one of the placeholders
// firmware leaves unfilled ("To Be Filled By O.E.M.", "System Product Name",
// "Default string", ...).
struct MachineModel {
  std::string vendor;
  std::string product;
  std::string version;
};
MachineModel readMachineModel(const std::string& root = "/");

}  // namespace platform::host
