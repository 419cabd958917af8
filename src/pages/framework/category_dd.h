#pragma once
// CategoryDD is the model of a detail page's category table: one row record
// per category, taken from the catalogue at reloadData() (its catalogue
// index, title, description, picture, size and state), narrowed by a search
// over the stored (English) titles and reordered by name or size. A row
// reaches its category through the record's catalogue index, never through
// the row number, and only while isCatalogued() says the category at that
// index still is the one the record was taken from (its title, file count
// and first file node): results published since the last reload, or a
// clean's removals, make the records stale. The records are copies: a change
// in the catalogue shows after the next reloadData() or refreshStates().
//
// The page owns the model for its whole life. GUI thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractListModel>

#include "model/catalogue_records.h"
#include "pages/framework/icon_cache.h"
#include "pages/framework/row_order.h"

namespace pages {

struct CategoryRow {
  int64_t catalogueIndex = 0;
  std::string title;  // as stored: also the translation key
  std::string description;
  std::string image;
  std::optional<platform::IconRef> realImage;
  int64_t size = 0;
  int64_t state = 0;
  // What tells the category again (never dereferenced).
  size_t fileCount = 0;
  std::weak_ptr<model::FolderInfo> firstFile;
};

class CategoryDD : public QAbstractListModel {
  Q_OBJECT

 public:
  // Shows no rows until reloadData() or searchFiles().
  explicit CategoryDD(const std::vector<model::Category>& cates, QObject* parent = nullptr);

  const std::vector<CategoryRow>& categories() const { return categories_; }
  // Positions into categories(), in row order.
  const std::vector<size_t>& filterFiles() const { return filterFiles_; }
  const std::string& keywords() const { return keywords_; }

  void reloadData(const std::vector<model::Category>& cates);
  // Rereads every record's state and size from module `moduleIndex` of the
  // catalogue (after a check change) and repaints.
  void refreshStates(int64_t moduleIndex);
  void searchFiles(std::string keywords);
  // "ascending" or anything else; "name" or "size" (anything else: no change).
  void sort(std::string_view sortDirection, std::string_view sortby);
  void sort(SortKey key, SortDirection direction);

  // The record of a row; nullptr outside the rows.
  const CategoryRow* rowAt(int row) const;
  // Whether `row`'s category still is the one at its index in `cates`.
  static bool isCatalogued(const CategoryRow& row, const std::vector<model::Category>* cates);
  // Whether the records are those of every category of `cates`, each still
  // at its index.
  bool allCatalogued(const std::vector<model::Category>* cates) const;
  // The table row showing catalogue index `catalogueIndex`, or -1.
  int rowOfCategory(int64_t catalogueIndex) const;
  QIcon imageOf(const CategoryRow& row);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void filter();

  std::vector<CategoryRow> categories_;
  std::vector<size_t> filterFiles_;
  std::string keywords_;
  IconCache icons_;
};

}  // namespace pages
