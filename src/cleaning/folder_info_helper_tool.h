#pragma once
// FolderInfo's three hand-offs to the root helper tool: the only paths by
// which file lists leave the application for deletion (kind 1), shredding
// (kind 2) or moving (kind 4). They live beside the IPC client rather than
// with the node, so that the model layer knows nothing of the relay.
//
// Each returns at once; the receiver hears the outcome later on the
// connection's queue (see XPCUtil). The list goes as it came, even empty.
#include <memory>
#include <string>
#include <vector>

#include "cleaning/delete_files_progress_protocol.h"

namespace cleaning {

struct FolderInfoHelperTool {
  FolderInfoHelperTool() = delete;

  static void helpterToolDeleteFiles(const std::vector<std::string>& urls,
                                     std::shared_ptr<DeleteFilesProgressProtocol> delegate = nullptr);
  static void helperToolShredFiles(const std::vector<std::string>& urls,
                                   std::shared_ptr<DeleteFilesProgressProtocol> delegate = nullptr);
  static void helperToolMoveFiles(const std::vector<std::string>& urls,
                                  std::shared_ptr<DeleteFilesProgressProtocol> delegate = nullptr);
};

}  // namespace cleaning
