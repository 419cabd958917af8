#pragma once
// RightBottomViewController is the base of every page in the bottom half of
// the right split: overview and detail pages of the modules, the System
// Status pages and the clean-done page. It finds the two halves when the
// view loads, paints the background, and holds what the pages share: the
// total and selected sizes, the confirmation before a clean, the button
// looks while and after cleaning, whether the page's module is the one on
// screen, the pruning of emptied categories, the look after a scan of all
// modules, and the one end step of every clean.
//
// A clean reaches the page through cleanReceiver(): a shared adapter that
// holds the page weakly, so a clean outliving the page talks to nobody, and
// moves the helper's own reports to the main queue. The receiver's calls
// arrive at the virtual clean...() operations below; a cleaning page
// overrides cleanDidEnd() and calls endClean() there.
//
// Made by the page factory, owned by its half; lives with the window. GUI
// thread (the main queue) only, except systemStatusScanDone().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "pages/framework/clean_end.h"
#include "shell/view_controller.h"

class QAbstractButton;
class QLabel;

namespace cleaning {
class CleanProtocol;
}
namespace shell {
class RightBottomTabSwitchController;
class RightTopTabSwitchController;
}  // namespace shell

namespace pages {

class RightBottomViewController : public shell::ViewController {
  Q_OBJECT

 public:
  explicit RightBottomViewController(QWidget* parent = nullptr);

  shell::RightBottomTabSwitchController* rightBottomTabSwitchController() const {
    return rightBottomTabSwitchController_;
  }
  shell::RightTopTabSwitchController* rightTopTabSwitchController() const { return rightTopTabSwitchController_; }
  // True once an overview page has been about to appear.
  bool hasShow = false;

  void viewDidLoad() override;

  void showPopup(const QString& title, const QString& desc, const QString& btnDesc = {});
  // "<every category's bytes> in Total".
  void updateSizeView(int64_t moduleIndex, QLabel* totalSize);
  // "<selected bytes>/<count> Item Selected"; returns the count.
  int64_t updateSelectItemNumberAndSize(int64_t moduleIndex, QLabel* selectItemNumberAndSizeLabel);
  // The two lines from figures a page counted its own way.
  void showTotalSize(int64_t bytes, QLabel* totalSize);
  void showSelectItemNumberAndSize(int64_t bytes, int64_t number, QLabel* selectItemNumberAndSizeLabel);
  // Removes the module's categories left with at most `thresholdValue` files.
  void updateDeleteAfterCategory(int64_t moduleIndex, int64_t thresholdValue = 1);
  // The confirmation before every clean; true for "Confirm".
  bool cleanModule(int64_t moduleIndex);
  // Whether the sidebar's current row is the module (false when the page
  // cannot reach the sidebar).
  bool convertView(int64_t moduleIndex) const { return determineCurrentView(moduleIndex); }
  bool determineCurrentView(int64_t moduleIndex) const;
  void cleanDone(QAbstractButton* reScanBtn, QAbstractButton* cleanBtn, QLabel* totalSize);
  void cleaning(QAbstractButton* reScanBtn, QAbstractButton* cleanBtn, QLabel* totalSize);
  // Any thread: queues, on the main queue, the overview's look after a scan
  // of all modules finished its module. A page gone by then is skipped.
  void systemStatusScanDone(QLabel* pathDesc, QAbstractButton* scanBtn);

  // ---- the clean ----
  // A new receiver for one clean, holding this page weakly.
  std::shared_ptr<cleaning::CleanProtocol> cleanReceiver();

  // The shared end step: `controls` get their done look, the categories'
  // states follow what is left in them, the categories with
  // at most `pruneBound` files go (when given), an alert shows what failed,
  // then both halves slide to the clean-done pages for what was removed
  // (when `onlyWhenCurrent`, only while the module is on screen).
  struct CleanControls {
    QAbstractButton* reScanBtn = nullptr;
    QAbstractButton* cleanBtn = nullptr;
    QLabel* totalSize = nullptr;
  };
  void endClean(const CleanEnd& end, int64_t moduleIndex, const CleanControls& controls,
                std::optional<int64_t> pruneBound = std::nullopt, bool onlyWhenCurrent = false);

  // What the receiver delivers, on the main queue, while the page exists.
  virtual void cleanProgress(const std::string& /*text*/, int64_t /*size*/) {}
  virtual void cleanShowPercent(float /*value*/) {}
  // done() and installErrorAndDeleteFile(), already judged.
  virtual void cleanDidEnd(const CleanEnd& /*end*/) {}
  // The helper's own reports (pages that hand themselves to the helper).
  virtual void helperInstallFail(const std::string& /*error*/) {}
  virtual void helperProcessed(const std::string& /*url*/, int64_t /*size*/) {}
  // Processed reports gathered while the main queue was busy, in order; by
  // default each goes to helperProcessed().
  virtual void helperProcessedBatch(const std::vector<std::pair<std::string, int64_t>>& batch) {
    for (const auto& [url, size] : batch) helperProcessed(url, size);
  }
  virtual void helperFinished(bool /*result*/, const std::vector<std::string>& /*errorFiles*/) {}

 private:
  shell::RightBottomTabSwitchController* rightBottomTabSwitchController_ = nullptr;
  shell::RightTopTabSwitchController* rightTopTabSwitchController_ = nullptr;
};

}  // namespace pages
