#include "pages/framework/detail_dd.h"

#include <algorithm>

namespace pages {
namespace {

Qt::CheckState checkStateOf(int64_t checked) {
  if (checked == model::kChecked) return Qt::Checked;
  if (checked == model::kPartlyChecked) return Qt::PartiallyChecked;
  return Qt::Unchecked;
}

}  // namespace

DetailDD::DetailDD(std::vector<model::FolderInfoPtr> files, QObject* parent) : QAbstractItemModel(parent) {
  rows_.reset(std::move(files));
}

void DetailDD::reloadData(std::vector<model::FolderInfoPtr> files) {
  beginResetModel();
  rows_.reset(std::move(files));
  folded_.clear();
  filter();
  endResetModel();
}

void DetailDD::searchFiles(std::string keywords) {
  beginResetModel();
  keywords_ = std::move(keywords);
  filter();
  endResetModel();
}

void DetailDD::filter() {
  topRowsValid_ = false;
  if (keywords_.empty()) {
    filterFiles_ = allRows(rows_.topCount());
    return;
  }
  if (folded_.size() != rows_.topCount()) {
    folded_.clear();
    folded_.reserve(rows_.topCount());
    for (const auto& file : rows_.files()) folded_.push_back(caseFolded(file->name));
  }
  filterFiles_ = searchRows(folded_, caseFolded(keywords_));
}

void DetailDD::sort(std::string_view sortDirection, std::string_view sortby) {
  if (auto key = sortKeyNamed(sortby)) sort(*key, sortDirectionNamed(sortDirection));
}

void DetailDD::sort(SortKey key, SortDirection direction) {
  beginResetModel();
  const auto& f = rows_.files();
  switch (key) {
    case SortKey::name:
      sortRows(filterFiles_, direction, [&f](size_t i) -> const std::string& { return f[i]->name; });
      break;
    case SortKey::size:
      sortRows(filterFiles_, direction, [&f](size_t i) { return f[i]->size; });
      break;
    case SortKey::date:
      sortRows(filterFiles_, direction, [&f](size_t i) { return f[i]->date; });
      break;
  }
  topRowsValid_ = false;
  endResetModel();
}

size_t DetailDD::rowOf(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this || index.internalId() >= rows_.size())
    return model::OutlineRows::kNoRow;
  return static_cast<size_t>(index.internalId());
}

model::FolderInfo* DetailDD::nodeAt(const QModelIndex& index) const {
  const size_t row = rowOf(index);
  return row == model::OutlineRows::kNoRow ? nullptr : &rows_.node(row);
}

int DetailDD::levelOf(const QModelIndex& index) const {
  const size_t row = rowOf(index);
  return row == model::OutlineRows::kNoRow ? 0 : rows_.levelOf(row);
}

bool DetailDD::isCatalogued(const QModelIndex& index, const std::vector<model::Category>& categories,
                            int64_t categoryIndex) const {
  const size_t row = rowOf(index);
  return row != model::OutlineRows::kNoRow && rows_.isCatalogued(row, categories, categoryIndex);
}

bool DetailDD::shownCatalogued(const std::vector<model::Category>& categories, int64_t categoryIndex) const {
  return std::all_of(filterFiles_.begin(), filterFiles_.end(),
                     [&](size_t row) { return rows_.isCatalogued(row, categories, categoryIndex); });
}

int DetailDD::topRowOf(size_t row) const {
  if (!topRowsValid_) {
    topRows_.assign(rows_.topCount(), -1);
    for (size_t shown = 0; shown < filterFiles_.size(); ++shown) topRows_[filterFiles_[shown]] = static_cast<int>(shown);
    topRowsValid_ = true;
  }
  return row < topRows_.size() ? topRows_[row] : -1;
}

QModelIndex DetailDD::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  const size_t at = static_cast<size_t>(row);
  if (!parent.isValid()) {
    if (at >= filterFiles_.size()) return {};
    return createIndex(row, column, static_cast<quintptr>(filterFiles_[at]));
  }
  const size_t up = rowOf(parent);
  if (up == model::OutlineRows::kNoRow || at >= rows_.childCount(up)) return {};
  return createIndex(row, column, static_cast<quintptr>(rows_.childOf(up, at)));
}

QModelIndex DetailDD::parent(const QModelIndex& child) const {
  const size_t row = rowOf(child);
  if (row == model::OutlineRows::kNoRow) return {};
  const size_t up = rows_.parentOf(row);
  if (up == model::OutlineRows::kNoRow) return {};
  const int shown = rows_.parentOf(up) == model::OutlineRows::kNoRow ? topRowOf(up)
                                                                      : static_cast<int>(rows_.positionOf(up));
  if (shown < 0) return {};
  return createIndex(shown, 0, static_cast<quintptr>(up));
}

int DetailDD::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(filterFiles_.size());
  if (parent.column() != 0) return 0;
  const size_t row = rowOf(parent);
  return row == model::OutlineRows::kNoRow ? 0 : static_cast<int>(rows_.childCount(row));
}

int DetailDD::columnCount(const QModelIndex&) const { return 1; }

bool DetailDD::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant DetailDD::data(const QModelIndex& index, int role) const {
  const model::FolderInfo* node = nodeAt(index);
  if (node == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return QString::fromStdString(node->name);
    case Qt::CheckStateRole:
      return checkStateOf(node->checked);
    case Qt::SizeHintRole:
      return QSize(0, kRowHeight);
    default:
      return {};
  }
}

Qt::ItemFlags DetailDD::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void DetailDD::refreshRow(const QModelIndex& index, bool withChildren) {
  if (!index.isValid()) return;
  emit dataChanged(index, index);
  const int children = rowCount(index);
  if (withChildren && children > 0) emit dataChanged(this->index(0, 0, index), this->index(children - 1, 0, index));
}

}  // namespace pages
