#pragma once
// What the scan-all pages work out without widgets: which module each row of
// the System Status module list stands for, the scanDict() key of a row's
// category, the size text a row shows, and where the overall bar stands.
// Plain C++, no Qt; any thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pages::status {

// The module of each row of the System Status module's categories, in
// catalogue order: Junk File, Clutter, LargeAndOld File, Duplicate, Similar,
// Uninstall, Extensions, Privacy. The list never searches or sorts, so a
// row number is a catalogue position here.
inline constexpr std::array<int64_t, 8> kScanAllRowModules{2, 3, 4, 6, 7, 8, 10, 11};

// The module index of a row; rows outside the table give Junk File (2).
int64_t moduleOfRow(int64_t row);
// The row of a module index; nothing for an index no row names.
std::optional<int64_t> rowOfModule(int64_t moduleIndex);

// A row category's scanDict() key: "Uninstall" for a title that contains
// "Uninstaller", the title itself otherwise.
std::string scanKeyOf(std::string_view title);

// The first `units` UTF-16 units of a UTF-8 text followed by "...", or the
// text whole when it is no longer than that. A character that would be cut
// in half stays out whole.
std::string cutToUnits(std::string_view text, size_t units = 6);

// The overall bar of a scan of all modules: the running sum of the modules'
// increments over the number of modules it started, held to 0...1 (no
// module: 0).
double scanAllBarValue(double totalPercent, int64_t startedModules);

}  // namespace pages::status
