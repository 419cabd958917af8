#pragma once
// DetailDD is the model of a detail page's checkable file outline: the
// top-level files of one category (shared catalogue nodes, never copies)
// with their children below them. It never changes a check state; the
// page's operations write the catalogue and ask the model to repaint rows.
//
// Rows: level 0 is `filterFiles()`, positions into `files()` narrowed by the
// search and reordered by the sort; below a node come its children in their
// stored order, never searched or sorted. The rows are a model::OutlineRows
// taken at each reload: they hold their nodes and keep their shape until the
// next reload, so a scan or a clean that changes the catalogue meanwhile
// frees nothing a repaint reads. A row reaches its catalogue entry through
// the node (and its stored position `findex`), never through the row number,
// and only while isCatalogued() says the node still is the catalogue's entry
// there. Case-folded names for the search are made at the first search after
// a reload and kept.
//
// The page owns the model for its whole life. GUI thread only (the nodes are
// the catalogue's, which is main-queue only).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractItemModel>

#include "model/catalogue_records.h"
#include "model/folder_info.h"
#include "model/outline_rows.h"
#include "pages/framework/icon_cache.h"
#include "pages/framework/row_order.h"

namespace pages {

class DetailDD : public QAbstractItemModel {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 46;

  // Shows no rows until reloadData() or searchFiles().
  explicit DetailDD(std::vector<model::FolderInfoPtr> files, QObject* parent = nullptr);

  const std::vector<model::FolderInfoPtr>& files() const { return rows_.files(); }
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
  // Whether the row's node (and each node above it) still is the entry the
  // catalogue's `categories` hold at its place in category `categoryIndex`.
  bool isCatalogued(const QModelIndex& index, const std::vector<model::Category>& categories,
                    int64_t categoryIndex) const;
  // The same for every top-level row shown.
  bool shownCatalogued(const std::vector<model::Category>& categories, int64_t categoryIndex) const;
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
  // The OutlineRows row of an index of this model; kNoRow for any other.
  size_t rowOf(const QModelIndex& index) const;
  void filter();
  int topRowOf(size_t row) const;

  model::OutlineRows rows_;
  std::vector<size_t> filterFiles_;
  std::string keywords_;
  std::vector<std::string> folded_;  // empty until the first search after a reload
  // Filtered row of each top-level row (-1: hidden); made when a child first asks.
  mutable std::vector<int> topRows_;
  mutable bool topRowsValid_ = false;
  IconCache icons_;
};

}  // namespace pages
