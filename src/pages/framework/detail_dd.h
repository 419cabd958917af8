#pragma once
// DetailDD is the model of a detail page's checkable file outline: the
// top-level files of one category (shared catalogue nodes, never copies)
// with their children below them. It never changes a check state; the
// page's operations write the catalogue and ask the model to repaint rows.
//
// Rows: level 0 is `filterFiles()`, positions into `files()` narrowed by the
// search and reordered by the sort; below a node come its children in their
// stored order, never searched or sorted. A row reaches its catalogue entry
// through the node (and its stored position `findex`), never through the row
// number. A child-to-parent map is built at each reload; case-folded names
// for the search are made at the first search after a reload and kept.
//
// The page owns the model for its whole life. GUI thread only (the nodes are
// the catalogue's, which is main-queue only).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QAbstractItemModel>

#include "model/folder_info.h"
#include "pages/framework/icon_cache.h"
#include "pages/framework/row_order.h"

namespace pages {

class DetailDD : public QAbstractItemModel {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 46;

  // Shows no rows until reloadData() or searchFiles().
  explicit DetailDD(std::vector<model::FolderInfoPtr> files, QObject* parent = nullptr);

  const std::vector<model::FolderInfoPtr>& files() const { return files_; }
  const std::vector<size_t>& filterFiles() const { return filterFiles_; }
  const std::string& keywords() const { return keywords_; }

  // Told the URL of a row the user is about to select, before the selection
  // changes (pages that preview a picture set it once).
  std::function<void(const platform::Url&)> selectDetailEvent;

  // New files; the current search stays in force, any sort ends.
  void reloadData(std::vector<model::FolderInfoPtr> files);
  // Narrows the top-level rows to names containing `keywords`, any case;
  // gives up a sort.
  void searchFiles(std::string keywords);
  // "ascending" or anything else (descending); "name", "size", "date" or
  // anything else (no change).
  void sort(std::string_view sortDirection, std::string_view sortby);
  void sort(SortKey key, SortDirection direction);

  // The node of a row; nullptr for an invalid index.
  model::FolderInfo* nodeAt(const QModelIndex& index) const;
  // 0 for a top-level row, 1 for its child, and so on.
  int levelOf(const QModelIndex& index) const;
  // Repaints a row (and, when asked, its children, or its parent).
  void refreshRow(const QModelIndex& index, bool withChildren);
  QIcon iconOf(const model::FolderInfo& node) { return icons_.icon(node.icon); }

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Link {
    const model::FolderInfo* parent;
    int row;  // this node's position among its parent's children
  };
  void rebuildParents();
  void filter();
  int topRowOf(const model::FolderInfo* node) const;

  std::vector<model::FolderInfoPtr> files_;
  std::vector<size_t> filterFiles_;
  std::string keywords_;
  std::vector<std::string> folded_;  // empty until the first search after a reload
  std::unordered_map<const model::FolderInfo*, Link> parents_;
  // Filtered row of each top-level node; made when a child first asks.
  mutable std::unordered_map<const model::FolderInfo*, int> topRows_;
  mutable bool topRowsValid_ = false;
  IconCache icons_;
};

}  // namespace pages
