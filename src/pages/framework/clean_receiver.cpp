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
  platform::dispatch::mainQueue()->async([self = shared_from_this(), url, size] {
    if (self->page_) self->page_->helperProcessed(url, size);
  });
}

void CleanReceiver::finished(bool result, const std::vector<std::string>& errorFiles) {
  platform::dispatch::mainQueue()->async([self = shared_from_this(), result, errorFiles] {
    if (self->page_) self->page_->helperFinished(result, errorFiles);
  });
}

}  // namespace pages
