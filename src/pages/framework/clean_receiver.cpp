#include "pages/framework/clean_receiver.h"

#include "pages/framework/right_bottom_view_controller.h"
#include "platform/core/dispatch.h"

namespace pages {

CleanReceiver::CleanReceiver(RightBottomViewController* page) : page_(page) {}

void CleanReceiver::progress(const std::string& text, int64_t size) {
  if (page_) page_->cleanProgress(text, size);
}

void CleanReceiver::showPercent(float value) {
  if (page_) page_->cleanShowPercent(value);
}

void CleanReceiver::done(bool result, const std::vector<std::string>& errorFiles, int64_t number, int64_t size) {
  if (page_) page_->cleanDidEnd(cleanEndAfterDone(result, errorFiles, number, size));
}

void CleanReceiver::installErrorAndDeleteFile(const std::string& message, int64_t number, int64_t size) {
  if (page_) page_->cleanDidEnd(cleanEndAfterInstallError(message, number, size));
}

void CleanReceiver::installFail(const std::string& error) {
  platform::dispatch::mainQueue()->async([self = shared_from_this(), error] {
    if (self->page_) self->page_->helperInstallFail(error);
  });
}

void CleanReceiver::processed(const std::string& url, int64_t size) {
  {
    std::lock_guard lock(pendingMutex_);
    pending_.emplace_back(url, size);
    if (pending_.size() > 1) return;
  }
  // The step runs before any later report's step (finished() included), so
  // nothing overtakes what it hands over.
  platform::dispatch::mainQueue()->async([self = shared_from_this()] {
    std::vector<std::pair<std::string, int64_t>> batch;
    {
      std::lock_guard lock(self->pendingMutex_);
      batch.swap(self->pending_);
    }
    if (self->page_) self->page_->helperProcessedBatch(batch);
  });
}

void CleanReceiver::finished(bool result, const std::vector<std::string>& errorFiles) {
  platform::dispatch::mainQueue()->async([self = shared_from_this(), result, errorFiles] {
    if (self->page_) self->page_->helperFinished(result, errorFiles);
  });
}

}  // namespace pages
