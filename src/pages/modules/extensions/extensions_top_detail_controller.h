#pragma once
// The top half of the Extensions result pair ("Extensions Detail"): the
// module's categories in a table on the left, the items of the selected one
// in an outline. Each item row has a move button: one move request per
// press, through the root helper tool, into the sibling "<folder> Display"
// or back (see move_target.h). No check boxes, Select All, sort, search or
// totals.
//
// Every reload reads the catalogue's Extensions categories again; the
// selected category row is kept across reloads, appearances and re-scans. A
// successful move re-points the one node that was sent (on the main queue,
// where the catalogue lives) and reloads; a failure shows "The item could
// not be moved.". A press on a row whose move is still going is ignored.
//
// Made by the page factory; lives with the window. Main thread only.
#include <optional>
#include <string>
#include <unordered_set>

#include "model/folder_info.h"
#include "pages/framework/right_top_view_controller.h"

class QModelIndex;

namespace pages {

class CategoryDD;
class CategoryTableView;
class DetailDD;
class ExtensionOutlineView;

class ExtensionsTopDetailController : public RightTopViewController {
  Q_OBJECT

 public:
  explicit ExtensionsTopDetailController(QWidget* parent = nullptr);

  void viewWillAppear() override;

  CategoryTableView* categoryTableView() const { return categoryTableView_; }
  ExtensionOutlineView* detailOutlineView() const { return detailOutlineView_; }
  CategoryDD* categoryDD() const { return categoryDD_; }
  DetailDD* detailDD() const { return detailDD_; }
  int64_t categoryRow() const { return categoryRow_; }

  void reloadData();
  void reloadCategory();
  void selectCategoryRow(int row);
  void reloadDetail();

  // The move button of an outline row.
  void moveFile(const QModelIndex& index);
  bool isMoving(const model::FolderInfo* node) const { return moving_.contains(node); }
  // A move request has ended: the item's new plain path, or nothing when it
  // failed; `helperFailure` is the code that came with installFail(), when
  // the helper tool could not be installed or authorised.
  void moveEnded(const model::FolderInfoPtr& node, const std::optional<std::string>& newPath,
                 const std::optional<std::string>& helperFailure = std::nullopt);

 private:
  model::FolderInfoPtr sharedNode(const model::FolderInfo* node) const;

  CategoryTableView* categoryTableView_ = nullptr;
  ExtensionOutlineView* detailOutlineView_ = nullptr;
  QWidget* detailScrollTopView_ = nullptr;
  CategoryDD* categoryDD_ = nullptr;
  DetailDD* detailDD_ = nullptr;
  int64_t categoryRow_ = 0;
  // Nodes whose move request has not ended.
  std::unordered_set<const model::FolderInfo*> moving_;
};

}  // namespace pages
