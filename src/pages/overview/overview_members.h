#pragma once
// The list modules that have an overview pair with a scan, and every way in
// which their pages differ. One record drives one top and one bottom
// overview page; the Shredder pair stands apart (it has no scan). Plain
// data, no Qt; read on any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pages {

struct OverviewMember {
  // The module key: its scanDict() entry and the first part of its page
  // names ("Junk File" -> "Junk File Overview", "Junk File Detail").
  std::string_view key;
  int64_t moduleIndex = 0;
  // The page both halves slide to when the results are opened
  // (LargeAndOld File keeps it as `converName`).
  std::string_view detailName;
  // Whether the done step asks the top detail page to reload; the Duplicate
  // and Extensions detail pages read their results at every appearance.
  bool reloadOnDone = true;
  // Duplicate and Similar: the top page offers the choice of the folder to
  // scan. Duplicate resets its bottom button through the main queue,
  // Similar at once.
  bool folderChoice = false;
  bool resetButtonLater = false;
  // Privacy: nothing starts or opens while a browser runs.
  bool browserCheck = false;

  std::string overviewName() const { return std::string(key) + " Overview"; }
};

// In sidebar order: Junk File, Clutter, LargeAndOld File, Duplicate,
// Similar, Uninstall, Extensions, Privacy.
const std::vector<OverviewMember>& overviewMembers();
// The member of a module index; nullptr for the Shredder, System Status,
// headers and anything else.
const OverviewMember* overviewMember(int64_t moduleIndex);

}  // namespace pages
