#pragma once
// GroupListPage is what the Duplicate group list page and the Similar result
// page share: a group table (GroupDD) with its Select All box and sort
// pop-up, the checkable copies of the current group in a file outline
// (DetailDD, the catalogue's own nodes), a search field and a preview.
//
// Check boxes write the catalogue (the one owner of every check state)
// through the framework's selection operations, addressing a group by its
// `finder` and a copy by its `findex`, never by a row number; then the rows
// concerned are repainted, and the bottom bar's totals refreshed. The
// placeholder group (a copy naming no file) refuses its boxes with an alert,
// and the Select All boxes do nothing while it is the only group. The
// groups' Select All reaches the groups the list shows, and only while each
// of them is still the catalogue's; a press on a list the catalogue has
// left behind marks nothing and shows what the catalogue holds now.
//
// Each Select All box shows the selection of what it marks: on ("Deselect
// All") while every group the list shows (every copy the outline shows) is
// marked, off otherwise; the boxes follow every reload (a change of kind, a
// clean, new results) and every mark.
//
// While the module has no group at all, a note above the lists says so, and
// why when the scan could not read a folder.
//
// Made by the page factory, owned by its parent controller; lives with the
// window. GUI thread only.
#include <cstdint>
#include <string>

#include <QPixmap>

#include "pages/framework/right_top_view_controller.h"
#include "pages/modules/duplicate/duplicate_page_logic.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace platform {
class Url;
}

namespace pages {
class DetailDD;
class DetailOutlineView;
class SortPopup;
}  // namespace pages

namespace pages::duplicate {

class CopyCellView;
class GroupBottomBar;
class GroupDD;
class GroupTableView;
class PreviewLoader;

class GroupListPage : public RightTopViewController {
  Q_OBJECT

 public:
  struct Setup {
    int64_t moduleIndex = 0;
    GroupSortTags sortTags;
    // Similar: the search narrows the groups by title; Duplicate: the copies
    // by name.
    bool searchGroups = false;
    // Duplicate: a file that is no picture shows its type's icon.
    bool iconsForOtherFiles = false;
    // Similar: a picture's box marks the same file in the other groups too.
    bool mirrorSameFiles = false;
    // Duplicate: the engine's placeholder group ("No File") refuses every
    // mark; Similar marks its placeholder like any group (it names no file,
    // so a clean removes nothing for it).
    bool refusesPlaceholder = true;
  };
  GroupListPage(const Setup& setup, QWidget* parent = nullptr);
  ~GroupListPage() override;

  void viewDidLoad() override;
  void viewWillAppear() override;

  // Rereads the groups from the catalogue.
  virtual void reloadCateData() = 0;
  // Keeps categoryRow inside the list, selects it and shows its copies.
  void reloadData();
  void reloadCategory();
  void selectCategoryRow(int row);
  void reloadDetail();
  void reloadShowImageView(const platform::Url& url);

  // ---- the controls' actions ----
  void categoryUpdateStatus(int row);
  void detailUpdateStatus(const QModelIndex& index);
  void selectAllCategoryAction();
  void selectAllDetailAction();
  void sortAction(int tag);
  void selectFiles(const QString& text);
  // Turns the groups' Select All box off and every group of the module off.
  void cannelSelectAllDetail();

  int64_t moduleIndex() const { return setup_.moduleIndex; }
  int64_t categoryRow = 0;
  // The group of categoryRow, nullptr when there is none.
  const model::Category* currentGroup() const;

  GroupTableView* categoryView() const { return categoryView_; }
  DetailOutlineView* detailView() const { return detailView_; }
  QLabel* showImageView() const { return showImageView_; }
  QCheckBox* selectCategoryBtn() const { return selectCategoryBtn_; }
  QCheckBox* selectDetailBtn() const { return selectDetailBtn_; }
  SortPopup* sortBtn() const { return sortBtn_; }
  QLineEdit* searchBtn() const { return searchBtn_; }
  GroupDD* groupDD() const { return groupDD_; }
  DetailDD* detailDD() const { return detailDD_; }
  CopyCellView* copyCell() const { return copyCell_; }
  // Shown while the module has no group.
  QLabel* emptyNote() const { return emptyNote_; }
  PreviewLoader* previewLoader() const { return preview_; }
  // The preview shown last (also while a decode runs).
  const QPixmap& shownPreview() const { return shownPreview_; }

 protected:
  // The module's bottom bar, nullptr when it cannot be found.
  virtual GroupBottomBar* bottomBar() const = 0;
  void updateBottomBar();
  // Every group of the module but a refused placeholder is cleared.
  void clearEveryGroup();

 private:
  void refuseEmpty(bool translated);
  void updateEmptyNote();
  // Both Select All boxes from the marks in the catalogue.
  void showSelection();

  Setup setup_;
  GroupTableView* categoryView_;
  DetailOutlineView* detailView_;
  QLabel* showImageView_;
  QCheckBox* selectCategoryBtn_;
  QCheckBox* selectDetailBtn_;
  SortPopup* sortBtn_;
  QLineEdit* searchBtn_;
  GroupDD* groupDD_;
  DetailDD* detailDD_ = nullptr;
  CopyCellView* copyCell_;
  QLabel* emptyNote_;
  PreviewLoader* preview_;
  QPixmap shownPreview_;
};

}  // namespace pages::duplicate
