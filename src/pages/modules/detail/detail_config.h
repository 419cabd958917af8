#pragma once
// How the result pages of the four list-and-clean modules differ: one
// record per module drives one generic top and one generic bottom page.
// Plain data, no Qt; read on any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace cleaning {
class CleanProtocol;
}

namespace pages {

// What a confirmed Clean shows while the clean runs.
enum class CleaningLook {
  cleanning,      // both buttons off, button and total line "Cleanning"
  cleaningTitle,  // both buttons off, the button "Cleaning", the total line kept
  disableOnly,    // both buttons off, every text kept
};

struct DetailConfig {
  // The module key: "Junk File" -> "Junk File Detail", "Junk File Overview".
  std::string_view key = {};
  int64_t moduleIndex = 0;
  CleaningLook cleaningLook = CleaningLook::disableOnly;
  // The module's clean entry; returns at once.
  void (*cleanEntry)(std::shared_ptr<cleaning::CleanProtocol>) = nullptr;
  // LargeAndOld File: a file listed in two categories keeps one check mark
  // in both, and the bar counts it once.
  bool sameFile = false;
  // Uninstall: the category list is the application list, searched and
  // sorted; the file list shows the highlighted application's files.
  bool applicationList = false;
  // Clutter ends an install failure one main-queue step later.
  bool installErrorLater = false;
  // Uninstall drops the applications a clean emptied (at most this many
  // files left).
  std::optional<int64_t> pruneBound = std::nullopt;
};

// Junk File, Clutter, LargeAndOld File, Uninstall.
const DetailConfig& junkFileDetail();
const DetailConfig& clutterDetail();
const DetailConfig& largeAndOldFileDetail();
const DetailConfig& uninstallDetail();
// The record of a module index; nullptr for any other module.
const DetailConfig* detailConfig(int64_t moduleIndex);

}  // namespace pages
