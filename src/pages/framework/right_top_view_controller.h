#pragma once
// RightTopViewController is the base of every page in the top half of the
// right split: overview pages (title, description, picture or scan ring,
// percentage), detail pages (category table and file outline) and the
// clean-done page. It finds the tab controllers the page navigates with
// when the view loads, paints the page background, and holds the
// operations pages share: module texts, the scan ring, the percentage, and
// the check boxes, Select All boxes and sort pop-ups of the lists, which
// write the selection into the module catalogue (the one owner of every
// check state) and repaint the rows concerned.
//
// Check operations take the box's new state (a click turns off what was on
// and turns on what was off or mixed) and model rows, which they map to the
// catalogue through the nodes and row records, never through row numbers.
// Before any mark they check that the rows still are the catalogue's
// entries (results may have been published, or a clean may have taken
// entries out, since the page's last reload): a stale row changes nothing
// and the operation answers false, and the page reloads.
//
// Made by the page factory, owned by its half; lives with the window. GUI
// thread (the main queue) only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <QModelIndex>
#include <QString>

#include "shell/view_controller.h"

class QCheckBox;
class QFrame;
class QLabel;

namespace shell {
class LeftTabSwitchController;
class RightBottomTabSwitchController;
class RightTopTabSwitchController;
}  // namespace shell

namespace pages {

class CategoryDD;
class CategoryTableView;
class DetailDD;
class DetailOutlineView;
class ScanAnimationView;
class SortPopup;

// The state a click on a box showing `shown` gives it.
inline int64_t clickedState(int64_t shown) { return shown == 1 ? 0 : 1; }

class RightTopViewController : public shell::ViewController {
  Q_OBJECT

 public:
  explicit RightTopViewController(QWidget* parent = nullptr);

  shell::LeftTabSwitchController* leftTabSwitchController() const { return leftTabSwitchController_; }
  shell::RightBottomTabSwitchController* rightBottomTabSwitchController() const {
    return rightBottomTabSwitchController_;
  }
  shell::RightTopTabSwitchController* rightTopTabSwitchController() const { return rightTopTabSwitchController_; }

  // The running scan fraction of an overview page.
  double per = 0;

  void viewDidLoad() override;

  // Module texts (and picture) by module name ("Junk File").
  void updateWillApperaView(QLabel* titleLabel, QLabel* descLabel, QLabel* imageViews, std::string_view controllerName);
  void updateWillApperaViewInScanning(QLabel* titleLabel, QLabel* descLabel, QLabel* imageViews,
                                      std::string_view controllerName);
  void viewChangeInScan(ScanAnimationView* animationView, QLabel* imageViews);
  void viewChangeInScanDone(ScanAnimationView* animationView, QLabel* imageViews);
  // A whole percentage of the fraction, held to 0...100.
  void percentChangeInScan(double percent, QLabel* percentLabel, int64_t moduleIndex);
  // The path of a file URL string; "" when it does not decode.
  static std::string handleString(std::string_view url);
  void showPopup(const QString& title, const QString& desc, const QString& btnDesc = {});
  void addColorToDetailScrollTopView(QWidget* detailScrollTopView);
  void setHorizontal(QFrame* top, QFrame* bottom, QFrame* left, QFrame* right);
  // "Deselect All" when the box is on, else "Select All" (translated).
  void updateSelectName(QCheckBox* btn);
  // The title updateSelectName gave last, in the language now chosen.
  static void retranslateSelectName(QCheckBox* btn);

  // ---- selection and sorting ----
  // The category of table row `row` (its record's catalogue index) and all
  // below it take `state`; the row is selected and repainted.
  bool cateUpdateState(int64_t state, int64_t moduleIndex, CategoryTableView* cateTableView, int row);
  // The file or child of the outline row takes `state`; its row (and its
  // children or parent) is repainted. Rows below level 1 have no box.
  bool detailUpdateState(int64_t state, int64_t moduleIndex, DetailOutlineView* detailOutlineView,
                         const QModelIndex& row, int64_t categoryRow);
  // As detailUpdateState, then the same file (same URL) in the module's
  // other categories takes the state, then `reloadData` runs once.
  bool detailSameFileUpdateState(int64_t state, int64_t moduleIndex, DetailOutlineView* detailOutlineView,
                                 const QModelIndex& row, int64_t categoryRow, const std::function<void()>& reloadData);
  // The box's title, then every category of the module takes its state.
  // Stale records: the box goes back to what it showed.
  bool selectAllCategory(QCheckBox* cb, int64_t moduleIndex, int64_t categoryRow, CategoryTableView* categoryTableView);
  // The box's title, then every top-level file the outline shows (the
  // search's rows) takes its state, in one catalogue step. Stale rows: the
  // box goes back to what it showed.
  bool selectAllDetail(QCheckBox* cb, int64_t moduleIndex, int64_t categoryRow, DetailOutlineView* detailOutlineView);
  // As selectAllDetail, and the same files in the other categories; then
  // `reloadData` once.
  bool selectAllSameDetail(QCheckBox* cb, int64_t moduleIndex, int64_t categoryRow,
                           DetailOutlineView* detailOutlineView, const std::function<void()>& reloadData);
  // The pop-up's item `chosenTag` was chosen: check marks, then the sort.
  void sort(SortPopup* pub, int chosenTag, DetailOutlineView* detailOutlineView, DetailDD* detailDD);
  void categorySort(SortPopup* pub, int chosenTag, CategoryDD* categoryDD);

 private:
  shell::LeftTabSwitchController* leftTabSwitchController_ = nullptr;
  shell::RightBottomTabSwitchController* rightBottomTabSwitchController_ = nullptr;
  shell::RightTopTabSwitchController* rightTopTabSwitchController_ = nullptr;
};

}  // namespace pages
