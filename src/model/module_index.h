#pragma once
// Module indices: a module's row in the sidebar and its position in
// AppModuleService::appModules(). Rows 1 and 5 are section headers. Each
// module service keeps its own `moduleIndex` equal to the entry here.
#include <array>
#include <cstdint>
#include <string_view>

namespace model::module_index {

inline constexpr int64_t kSystemStatus = 0;
inline constexpr int64_t kFirstHeader = 1;
inline constexpr int64_t kJunkFile = 2;
inline constexpr int64_t kClutter = 3;
inline constexpr int64_t kLargeAndOldFile = 4;
inline constexpr int64_t kSecondHeader = 5;
inline constexpr int64_t kDuplicate = 6;
inline constexpr int64_t kSimilar = 7;
inline constexpr int64_t kUninstall = 8;
inline constexpr int64_t kShredder = 9;
inline constexpr int64_t kExtensions = 10;
inline constexpr int64_t kPrivacy = 11;

inline constexpr int64_t kCount = 12;

struct NamedModule {
  int64_t index;
  std::string_view name;  // the name the pages use ("<name> Overview", "<name> Detail")
};

// The ten modules in sidebar order.
inline constexpr std::array<NamedModule, 10> kModules{{
    {kSystemStatus, "System Status"},
    {kJunkFile, "Junk File"},
    {kClutter, "Clutter"},
    {kLargeAndOldFile, "LargeAndOld File"},
    {kDuplicate, "Duplicate"},
    {kSimilar, "Similar"},
    {kUninstall, "Uninstall"},
    {kShredder, "Shredder"},
    {kExtensions, "Extensions"},
    {kPrivacy, "Privacy"},
}};

}  // namespace model::module_index
