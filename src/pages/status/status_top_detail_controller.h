#pragma once
// StatusTopDetailController is the top half of "System Status Detail", the
// page that owns the scan of all modules: a row per scanning module (the
// System Status module's categories), each showing a spinner until its
// module ends, then the size found and Review, which opens that module's
// Detail pages through the sidebar.
//
// scan() asks SystemStatusService::scan for a run and, once it is granted,
// marks every row's module as scanning (scanDict() 1, its sidebar row back
// to Overview, the row's state 0), resets the top overview fraction of each
// module it starts, and hands the bottom half's progress and percent to the
// run. Each module's end comes through done(): its key turns -1, its row
// shows the size, its bottom overview page hears scanDone() (the module is
// the selected sidebar row) or systemScanDone(); a module the run joined
// (already scanning from its own overview) has heard its end already and is
// not told again. After the last module it marked, scanStatus() turns -1
// and the bottom half hears scanDone() once. A done for a module no row
// names, or for one already ended, is ignored.
//
// Made by the page factory for the run, owned by the top half; main thread,
// except done(), which may be called on any thread.
#include <cstdint>
#include <set>

#include "pages/framework/right_top_view_controller.h"

class QListView;

namespace shell {
class LeftTableViewController;
}

namespace pages::status {

class StatusBottomDetailController;
class SystemStatusCategoryDD;

class StatusTopDetailController : public RightTopViewController {
  Q_OBJECT

 public:
  explicit StatusTopDetailController(QWidget* parent = nullptr);

  QListView* categoryView = nullptr;
  SystemStatusCategoryDD* cateDD = nullptr;
  int64_t scanDoneNumber = 0;

  void viewWillAppear() override;
  void reloadData() { reloadCategory(); }
  // A click on a row only highlights it.
  void selectRow(int64_t /*row*/) {}
  void reloadCategory();
  // Any thread: the module's end, handled on the main queue.
  void done(int64_t moduleIndex);
  bool convertView(int64_t moduleIndex) const;
  // Starts a scan of all modules; false (and nothing marked) when the
  // service refuses one because another still runs.
  bool scan();
  void scanDone();
  // A row's Review: the module's Detail pages.
  void converToNewView(int64_t moduleIndex);

  // The bottom half of this page, nullptr when it cannot be found.
  StatusBottomDetailController* bottomHalf() const;

 private:
  shell::LeftTableViewController* sidebar() const;
  void finishModule(int64_t moduleIndex);
  void tellOverview(int64_t moduleIndex);
  void resetOverviewFraction(int64_t moduleIndex);

  std::set<int64_t> marked_;  // the modules of the current run
  std::set<int64_t> joined_;  // of those, the ones already scanning from their overview
  std::set<int64_t> ended_;
};

}  // namespace pages::status
