#pragma once
// CleanReceiver is what a page hands to a clean as its CleanProtocol: a
// shared object the clean may keep past the page's life, holding the page
// weakly. The four clean calls come on the main queue and are passed on at
// once; the helper's three reports come on the connection's queue and are
// moved to the main queue first. Calls for a page that is gone are dropped.
// Reports of processed files are gathered while the main queue is busy and
// handed over in one main-queue step (a run of a million files must not
// post a million steps); the order of every report is kept.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "cleaning/clean_protocol.h"

namespace pages {

class RightBottomViewController;

class CleanReceiver final : public cleaning::CleanProtocol, public std::enable_shared_from_this<CleanReceiver> {
 public:
  // Make on the main queue.
  explicit CleanReceiver(RightBottomViewController* page);

  void progress(const std::string& text, int64_t size) override;
  void showPercent(float value) override;
  void done(bool result, const std::vector<std::string>& errorFiles, int64_t number, int64_t size) override;
  void installErrorAndDeleteFile(const std::string& message, int64_t number, int64_t size) override;

  void installFail(const std::string& error) override;
  void processed(const std::string& url, int64_t size) override;
  void finished(bool result, const std::vector<std::string>& errorFiles) override;

 private:
  // Read on the main queue only.
  QPointer<RightBottomViewController> page_;
  // Processed reports not yet handed over; a step to hand them over is on
  // the main queue exactly while this is not empty.
  std::mutex pendingMutex_;
  std::vector<std::pair<std::string, int64_t>> pending_;
};

}  // namespace pages
