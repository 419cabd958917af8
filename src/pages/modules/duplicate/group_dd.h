#pragma once
// GroupDD is the model of a result page's group table (Duplicate kinds,
// Similar): the groups as the page last read them (value copies whose copy
// nodes are the catalogue's own), shown as rows that are positions into
// them, narrowed by a title search and reordered by a sort. A group's check
// state is read live from the catalogue through its `finder` at every
// paint, so a check change needs a repaint of its row (refreshRow), never a
// new copy of the groups. The placeholder group's state is always off. Each
// group's row label (its title, told apart from the others') is made once
// per reloadData().
//
// The page owns the model for its whole life. GUI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QIcon>

#include "model/catalogue_records.h"
#include "pages/framework/icon_cache.h"
#include "pages/framework/row_order.h"
#include "pages/modules/duplicate/distinct_text.h"

namespace pages::duplicate {

class GroupDD : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 69;

  // `refusesPlaceholder`: the engine's placeholder group is no group to
  // mark (Duplicate); otherwise it is marked like any other (Similar).
  explicit GroupDD(int64_t moduleIndex, bool refusesPlaceholder = true, QObject* parent = nullptr);

  int64_t moduleIndex() const { return moduleIndex_; }
  const std::vector<model::Category>& groups() const { return groups_; }
  // Positions into groups(), in row order.
  const std::vector<size_t>& rows() const { return rows_; }
  const std::string& keywords() const { return keywords_; }

  // New groups in catalogue order; the search words stay in force, a sort ends.
  void reloadData(std::vector<model::Category> groups);
  // Rows whose title contains the words, any case (empty: every group).
  void searchFiles(std::string keywords);
  void sort(const SortRequest& request);

  // The group of a row; nullptr outside the rows.
  const model::Category* groupAt(int row) const;
  // What the row of a group writes, whole; nullptr outside the rows.
  const GroupLabel* labelAt(int row) const;
  // The catalogue's own entry of a listed group: the category at its
  // `finder` when that still holds the same copies (a scan or a clean may
  // have replaced the list since it was read); nullptr otherwise and for
  // a refused placeholder.
  model::Category* catalogueGroup(const model::Category& group) const;
  // The finders of every group the rows show (a refused placeholder left
  // out), for a step over all of them; none when any of them is no longer
  // the catalogue's.
  std::optional<std::vector<int64_t>> shownFinders() const;
  // The state the catalogue holds for the group (0 for a refused placeholder).
  int64_t liveState(const model::Category& group) const;
  // Whether the group is a placeholder this list refuses to mark.
  bool refused(const model::Category& group) const;
  void refreshRow(int row);
  void refreshAll();
  QIcon imageOf(const model::Category& group);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void filter();

  int64_t moduleIndex_;
  bool refusesPlaceholder_;
  std::vector<model::Category> groups_;
  std::vector<GroupLabel> labels_;  // one per group
  std::vector<size_t> rows_;
  std::string keywords_;
  IconCache icons_;
};

}  // namespace pages::duplicate
