#pragma once
// ScanReporter carries one Duplicate or Similar scan's callbacks from stage to
// stage and posts every report to the main queue. Percentage increments are
// all one share (1 / T); it counts them so that the publication step can post
// the remainder that brings the page's running sum to exactly 1.
//
// A scan creates one and every stage holds it through a shared pointer; it
// dies with the scan's last step. Stages follow one another, yet the count is
// atomic, so no stage has to care which queue it runs on. The walk's
// outcome is set once, before the stages after the walk are queued, and read
// by the publication step.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "duplicates/scan_outcome.h"
#include "model/folder_info.h"

namespace duplicates {

struct ScanCallbacks {
  model::FolderInfo::ProgressHandler progress;   // a text and a byte count
  model::FolderInfo::PercentHandler showPercent; // an increment of the fraction done
  std::function<void()> done;
};

class ScanReporter {
 public:
  ScanReporter(ScanCallbacks callbacks, float share) : callbacks_(std::move(callbacks)), share_(share) {}

  // Runs on the main queue only.
  const ScanCallbacks& callbacks() const { return callbacks_; }

  // Post one report to the main queue.
  void postProgress(std::string text, int64_t bytes) const;
  void postShare();

  // For a main-queue step that shows a share itself, among other work: counts
  // it and returns its value.
  float takeShare();
  // What is left up to 1 after every share taken so far, summed in the order
  // and precision a page adds them up.
  float remainder() const;

  void setOutcome(ScanOutcome outcome) { outcome_ = std::move(outcome); }
  const ScanOutcome& outcome() const { return outcome_; }

 private:
  ScanCallbacks callbacks_;
  ScanOutcome outcome_;
  float share_;
  std::atomic<int64_t> taken_{0};
};

}  // namespace duplicates
