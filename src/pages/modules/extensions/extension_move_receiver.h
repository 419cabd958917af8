#pragma once
// The receiver of one move request of the Extensions page: it holds the
// node whose item was sent and the plain path the item must have after the
// move, and hands the outcome to the page on the main queue. A move counts
// only when the helper's result is true and its first entry names exactly
// that path (protocol/moved_entry.h); an empty list, false, another path or
// a helper that could not be reached is a failure, and a helper that could
// not be installed or authorised hands the page its code. Progress reports
// are ignored.
//
// Made on the main queue; the helper's calls arrive on the connection's
// queue; the page is held weakly and read on the main queue only.
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "cleaning/delete_files_progress_protocol.h"
#include "model/folder_info.h"

namespace pages {

class ExtensionsTopDetailController;

class ExtensionMoveReceiver final : public cleaning::DeleteFilesProgressProtocol,
                                    public std::enable_shared_from_this<ExtensionMoveReceiver> {
 public:
  ExtensionMoveReceiver(ExtensionsTopDetailController* page, model::FolderInfoPtr node, std::string expected);

  void installFail(const std::string& error) override;
  void processed(const std::string& url, int64_t size) override;
  void finished(bool result, const std::vector<std::string>& errorFiles) override;

 private:
  void end(bool moved, std::optional<std::string> helperFailure = std::nullopt);

  QPointer<ExtensionsTopDetailController> page_;
  model::FolderInfoPtr node_;
  std::string expected_;
};

}  // namespace pages
