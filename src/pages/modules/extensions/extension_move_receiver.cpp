#include "pages/modules/extensions/extension_move_receiver.h"

#include "pages/modules/extensions/extensions_top_detail_controller.h"
#include "platform/core/dispatch.h"
#include "protocol/moved_entry.h"

namespace pages {

ExtensionMoveReceiver::ExtensionMoveReceiver(ExtensionsTopDetailController* page, model::FolderInfoPtr node,
                                             std::string expected)
    : page_(page), node_(std::move(node)), expected_(std::move(expected)) {}

void ExtensionMoveReceiver::installFail(const std::string& error) { end(false, error); }

void ExtensionMoveReceiver::processed(const std::string&, int64_t) {}

void ExtensionMoveReceiver::finished(bool result, const std::vector<std::string>& errorFiles) {
  end(result && !errorFiles.empty() && helper::movedPathOf(errorFiles.front()) == expected_);
}

void ExtensionMoveReceiver::end(bool moved, std::optional<std::string> helperFailure) {
  platform::dispatch::mainQueue()->async([self = shared_from_this(), moved, helperFailure = std::move(helperFailure)] {
    if (self->page_)
      self->page_->moveEnded(self->node_, moved ? std::optional(self->expected_) : std::nullopt, helperFailure);
  });
}

}  // namespace pages
