#pragma once
// The top half of a list module's result pages ("<Module> Detail"): the
// category table beside a checkable outline of the listed category's files,
// a Select All box over each list, a search field and a sort pop-up. Every
// check goes straight into the catalogue (the one owner of check states)
// and the bottom half recounts its bar after it.
//
// One class for the four modules, configured by a DetailConfig:
// - LargeAndOld File (sameFile): a file's box also sets the file's records
//   in the other categories, found through a SameFileIndex built once per
//   result, on the main queue, before the one reload and the bar refresh;
// - Uninstall (applicationList): the category table lists applications
//   (icon, name and path as data), the search and the sort act on it, and
//   the outline lists the files of the highlighted application. The page
//   tracks that application by its catalogue place across search and sort,
//   so the highlighted row always is the application whose files are
//   listed, and clamps a row past the end (or lists nothing).
//
// Made by the page factory for the whole run, owned by the top half. Main
// thread only.
#include <cstdint>
#include <string>
#include <vector>

#include <QModelIndex>

#include "model/catalogue_records.h"
#include "pages/framework/detail_reload.h"
#include "pages/framework/right_top_view_controller.h"
#include "pages/modules/detail/detail_config.h"
#include "pages/modules/detail/same_file_index.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QWidget;

namespace pages {

class DetailBottomPage;

class DetailTopPage : public RightTopViewController, public DetailReload {
  Q_OBJECT

 public:
  explicit DetailTopPage(const DetailConfig& config, QWidget* parent = nullptr);

  const DetailConfig& config() const { return config_; }

  void viewWillAppear() override;
  void reloadData() override;
  void reloadCategory();
  // Highlights shown row `row` (clamped) and lists its files.
  void selectCategoryRow(int row);
  void reloadDetail();

  // The actions of the controls.
  void categoryUpdateStatus(int row);
  void detailUpdateStatus(const QModelIndex& row);
  void selectFiles(const QString& keywords);
  void selectAllCategoryAction();
  void selectAllDetailAction();
  void sortAction(int tag);
  // After a clean: every box of the module off.
  void cannelSelectAllDetail();

  CategoryTableView* categoryTableView() const { return categoryTableView_; }
  DetailOutlineView* detailOutlineView() const { return detailOutlineView_; }
  QCheckBox* selectCategoryBtn() const { return selectCategoryBtn_; }
  QCheckBox* selectAllDetailBtn() const { return selectAllDetailBtn_; }
  QLineEdit* searchField() const { return searchField_; }
  SortPopup* sortBtn() const { return sortBtn_; }
  CategoryDD* categoryDD() const { return categoryDD_; }
  DetailDD* detailDD() const { return detailDD_; }
  // The highlighted row of the category table.
  int64_t categoryRow() const { return categoryRow_; }
  // The catalogue place of the category whose files are listed; -1 for none.
  int64_t shownCategory() const { return shownCategory_; }
  const SameFileIndex& sameFileIndex() const { return sameFiles_; }

 private:
  std::vector<model::Category>* categories() const;
  void buildLayout();
  // The row of the application listed now after a search or a sort.
  void keepShownApplication();
  // Gives `state` to the other records of the files at `urls`.
  void mirrorSameFiles(const std::vector<std::string_view>& urls, int64_t state);
  // A box met rows the catalogue no longer holds: nothing was marked; the
  // page shows what is there now.
  void reloadStale();
  DetailBottomPage* bottomPage() const;
  void refreshBottom() const;

  const DetailConfig& config_;
  CategoryDD* categoryDD_;
  DetailDD* detailDD_;
  CategoryTableView* categoryTableView_;
  DetailOutlineView* detailOutlineView_;
  QWidget* categoryHeader_;
  QWidget* detailScrollTopView_;
  QCheckBox* selectCategoryBtn_;
  QCheckBox* selectAllDetailBtn_;
  QLineEdit* searchField_;
  SortPopup* sortBtn_;
  QFrame* topHorizontalLine_;
  QFrame* leftHorizontalLine_;
  QFrame* bottomHorizontalLine_;
  QFrame* rightHorizontalLine_;
  int64_t categoryRow_ = 0;
  int64_t shownCategory_ = -1;
  SameFileIndex sameFiles_;
};

}  // namespace pages
