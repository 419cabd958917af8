#pragma once
// The Shredder's bar ("Shredder Detail", bottom half): the counts of picked
// files and folders, a status line, Back, and Shred. Shred asks, then sends
// the selection to the root helper tool through ShredService::shred with
// the page's clean receiver; while it runs, the status line shows the file
// last reported (reports are handed over in batches). At the end the run is
// tallied from the reports on a global queue (see shred_run_end.h), then,
// back here, shredded files leave the selection, folders whose files all
// went are removed from the disk, failures stay listed, are shown in an
// alert and are never shown as done; the clean-done pages follow for what
// was shredded while the Shredder is the module on screen. Shred stays
// disabled until that end step has run.
//
// Made by the page factory; lives with the window. Main thread only (the
// receiver moves the helper's reports here).
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pages/framework/right_bottom_view_controller.h"
#include "pages/modules/shredder/shred_run_end.h"

class QLabel;
class QPushButton;

namespace pages {

class ShredderBottomDetailController : public RightBottomViewController {
  Q_OBJECT

 public:
  explicit ShredderBottomDetailController(QWidget* parent = nullptr);

  void viewWillAppear() override;

  QPushButton* backBtn() const { return backBtn_; }
  QLabel* totalSize() const { return totalSize_; }
  QLabel* selectItemNumberAndSizeLabel() const { return selectItemNumberAndSizeLabel_; }
  QPushButton* shredBtn() const { return shredBtn_; }
  bool scanning() const { return scanning_; }

  void backClick();
  void shredAction();

  // The selection line: "<F> File , <D> Folder Selected" on appearance,
  // after a run and after an add; "<F>File/<D> Folder Selected" after a
  // removal.
  enum class LineFormat { afterAdding, afterRemoving };
  void writeSelectionLine(LineFormat format);
  void updateSelectItemAndTotalSize() { writeSelectionLine(LineFormat::afterAdding); }
  // Shred is enabled exactly when something is picked and no run is going.
  void updateShredButtonStatus();

  // The helper's reports, on the main queue.
  void helperInstallFail(const std::string& error) override;
  void helperProcessedBatch(const std::vector<std::pair<std::string, int64_t>>& batch) override;
  void helperFinished(bool result, const std::vector<std::string>& errorFiles) override;
  // The run's tally is in: the selection, the disk and the pages follow.
  virtual void shredRunEnded(ShredRunTally tally);

 private:
  void showStatus(const QString& text);

  QPushButton* backBtn_ = nullptr;
  QLabel* totalSize_ = nullptr;
  QLabel* selectItemNumberAndSizeLabel_ = nullptr;
  QPushButton* shredBtn_ = nullptr;
  bool scanning_ = false;
  // The run has ended and its tally is being made.
  bool tallying_ = false;
  // The run's entries the helper reported as shredded, and the folders
  // picked when it started.
  std::unordered_set<std::string> processed_;
  std::unordered_set<std::string> runFolders_;
};

}  // namespace pages
