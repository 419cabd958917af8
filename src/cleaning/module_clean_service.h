#pragma once
// ModuleCleanService is the one clean shared by the Junk File, Clutter,
// LargeAndOld File, Duplicate, Similar and Uninstall modules: every checked
// entry is removed in the application's own process, permanently; what this
// process may not remove and still exists goes to the root helper tool, one
// delete request per category; what is already gone counts as removed. A
// file that several categories list is removed, sent and counted once, and
// every entry naming it leaves when it goes. A CleanManager made for the
// clean gathers the outcome, updates the catalogue and tells the page. Never
// instantiated.
//
// Progress: each of the n categories owns 1/n of the clean, checked or not;
// showPercent() hears the fraction done so far, ending at exactly 1.
//
// cleanModule() reads what is checked in one main-queue step (at once when
// called on the main queue) and then runs the pass on a global queue; the
// catalogue itself is only touched again by the main-queue update at the end.
#include <cstdint>
#include <memory>

#include "cleaning/clean_manager.h"
#include "cleaning/clean_protocol.h"
#include "model/services.h"

namespace cleaning {

class ModuleCleanService : public model::Services {
 public:
  ModuleCleanService() = delete;

  // Returns at once; the page hears progress, then done() or
  // installErrorAndDeleteFile(), on the main queue.
  static void cleanModule(int64_t moduleIndex, std::shared_ptr<CleanProtocol> cleanService);

  // The update after a clean, on the main queue: the recorded entries leave
  // their lists (children first, then top-level entries). A parent that lost
  // children is renumbered and sized as their sum; a category that lost
  // entries, or whose entries lost children, is renumbered and sized by its
  // module's rule (categorySize); every other category keeps its figures.
  // Checked states stay as they were.
  static void updateModuleCategoryAndDetail(const std::shared_ptr<CleanManager>& cleanManager);
};

}  // namespace cleaning
