#pragma once
// PrivacyTopDetailController is the top half of "Privacy Detail": the
// browser table (one row per browser category of the Privacy module, each
// with a box for everything it holds) beside the trace outline of the
// browser chosen there (kinds, each expandable to its entries), with a
// Select All box over each list and a search over the kinds' names. It keeps
// no data: the lists are read from the catalogue, and every box writes its
// state there through the framework's selection operations, then tells the
// bottom bar to rewrite its selected size and count.
//
// While the bar's clean runs (setCleaning), the boxes and the Select All
// boxes are off and the outline keeps showing what it showed at the start:
// the clean changes the catalogue's trees under it. Outline rows stay
// expanded across reloads of the same browser.
//
// Made by the page factory for the whole run, owned by the top half. Main
// thread only.
#include <cstdint>
#include <set>
#include <string>

#include "pages/framework/category_dd.h"
#include "pages/framework/detail_reload.h"
#include "pages/framework/right_top_view_controller.h"
#include "pages/modules/privacy/privacy_detail_dd.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QScrollArea;

namespace pages {

class CategoryTableView;
class DetailOutlineView;
class PrivacyCellView;

class PrivacyTopDetailController : public RightTopViewController, public DetailReload {
  Q_OBJECT

 public:
  explicit PrivacyTopDetailController(QWidget* parent = nullptr);

  void viewWillAppear() override;

  // The browser table, then the outline of the current browser.
  void reloadData() override;
  void reloadCategory();
  // Shows catalogue category `row` (0 Chrome, 1 Firefox, 2 Safari).
  void selectCategoryRow(int64_t row);
  void reloadDetail();

  // The boxes' actions (the row of the table; the outline's row).
  void categoryUpdateStatus(int row);
  void detailUpdateStatus(const QModelIndex& row);
  void selectFiles(const QString& keywords);
  void selectAllCategoryAction();
  void selectAllDetailAction();
  // Unchecks everything of the module (after a clean).
  void cannelSelectAllDetail();

  // Called by the bar as its clean starts and ends.
  void setCleaning(bool cleaning);
  bool isCleaning() const { return cleaning_; }

  int64_t categoryRow() const { return categoryRow_; }
  CategoryTableView* categoryTableView() const { return categoryTableView_; }
  DetailOutlineView* detailOutlineView() const { return detailOutlineView_; }
  QCheckBox* selectCategoryBtn() const { return selectCategoryBtn_; }
  QCheckBox* selectDetailBtn() const { return selectDetailBtn_; }
  QLineEdit* searchField() const { return searchField_; }
  CategoryDD& categoryDD() { return categoryDD_; }
  PrivacyDetailDD& detailDD() { return detailDD_; }

 private:
  void refreshBar();
  // A box met rows the catalogue no longer holds: nothing was marked; the
  // page shows what is there now.
  void reloadStale();
  // Runs a reset of the outline's rows, expanding again the kinds (by name)
  // that were expanded, when the same browser stays shown.
  template <typename Reset>
  void keepExpanded(Reset reset);

  CategoryTableView* categoryTableView_;
  DetailOutlineView* detailOutlineView_;
  PrivacyCellView* cellView_;
  QWidget* detailScrollTopView_;
  QCheckBox* selectCategoryBtn_;
  QCheckBox* selectDetailBtn_;
  QLineEdit* searchField_;
  QFrame* topHorizontalLine_;
  QFrame* leftHorizontalLine_;
  QFrame* bottomHorizontalLine_;
  QFrame* rightHorizontalLine_;
  CategoryDD categoryDD_{{}};
  PrivacyDetailDD detailDD_{{}};
  int64_t categoryRow_ = 0;
  int64_t shownCategory_ = -1;
  bool cleaning_ = false;
};

}  // namespace pages
