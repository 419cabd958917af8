#pragma once
// ExtensionService is the Extensions module: its scan fills each category
// with what lies at the category's locations (the Junk File location walk),
// and remove() asks the root helper tool to move one listed item aside into
// its folder's " Display" companion, or back. Never instantiated.
//
// scan() runs on the caller's (global) queue, copies the categories in a
// main-queue step and publishes them with done in one main-queue step. Its
// percentage steps come one per finished category, 1/c each for c
// categories, and add up to exactly 1.
#include <cstdint>
#include <memory>

#include "cleaning/delete_files_progress_protocol.h"
#include "model/module_index.h"
#include "model/services.h"
#include "platform/fs/url.h"
#include "scanners/scan_steps.h"

namespace scanners {

class ExtensionService : public model::Services {
 public:
  ExtensionService() = delete;

  static constexpr int64_t moduleIndex = model::module_index::kExtensions;

  static void scan(ProgressHandler progress, PercentHandler showPercent, DoneHandler done);

  // Sends the item's "file://" string alone as a move request; returns at
  // once. The receiver hears the helper tool on the connection's queue.
  static void remove(const platform::Url& url,
                     std::shared_ptr<cleaning::DeleteFilesProgressProtocol> delegate = nullptr);
};

}  // namespace scanners
