#include "pages/framework/detail_dd.h"

namespace pages {
namespace {

Qt::CheckState checkStateOf(int64_t checked) {
  if (checked == model::kChecked) return Qt::Checked;
  if (checked == model::kPartlyChecked) return Qt::PartiallyChecked;
  return Qt::Unchecked;
}

}  // namespace

DetailDD::DetailDD(std::vector<model::FolderInfoPtr> files, QObject* parent)
    : QAbstractItemModel(parent), files_(std::move(files)) {
  rebuildParents();
}

void DetailDD::rebuildParents() {
  parents_.clear();
  std::vector<const model::FolderInfo*> pending;
  for (const auto& file : files_) pending.push_back(file.get());
  while (!pending.empty()) {
    const model::FolderInfo* node = pending.back();
    pending.pop_back();
    for (size_t i = 0; i < node->children.size(); ++i) {
      const model::FolderInfo* child = node->children[i].get();
      if (parents_.emplace(child, Link{node, static_cast<int>(i)}).second) pending.push_back(child);
    }
  }
}

void DetailDD::reloadData(std::vector<model::FolderInfoPtr> files) {
  beginResetModel();
  files_ = std::move(files);
  folded_.clear();
  rebuildParents();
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
    filterFiles_ = allRows(files_.size());
    return;
  }
  if (folded_.size() != files_.size()) {
    folded_.clear();
    folded_.reserve(files_.size());
    for (const auto& file : files_) folded_.push_back(caseFolded(file->name));
  }
  filterFiles_ = searchRows(folded_, caseFolded(keywords_));
}

void DetailDD::sort(std::string_view sortDirection, std::string_view sortby) {
  if (auto key = sortKeyNamed(sortby)) sort(*key, sortDirectionNamed(sortDirection));
}

void DetailDD::sort(SortKey key, SortDirection direction) {
  beginResetModel();
  const auto& f = files_;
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

model::FolderInfo* DetailDD::nodeAt(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return nullptr;
  return static_cast<model::FolderInfo*>(index.internalPointer());
}

int DetailDD::levelOf(const QModelIndex& index) const {
  int level = 0;
  for (const model::FolderInfo* node = nodeAt(index); node != nullptr; ++level) {
    auto link = parents_.find(node);
    if (link == parents_.end()) break;
    node = link->second.parent;
  }
  return level;
}

int DetailDD::topRowOf(const model::FolderInfo* node) const {
  if (!topRowsValid_) {
    topRows_.clear();
    for (size_t row = 0; row < filterFiles_.size(); ++row)
      topRows_.emplace(files_[filterFiles_[row]].get(), static_cast<int>(row));
    topRowsValid_ = true;
  }
  auto it = topRows_.find(node);
  return it == topRows_.end() ? -1 : it->second;
}

QModelIndex DetailDD::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  if (!parent.isValid()) {
    if (static_cast<size_t>(row) >= filterFiles_.size()) return {};
    return createIndex(row, column, files_[filterFiles_[static_cast<size_t>(row)]].get());
  }
  const model::FolderInfo* node = nodeAt(parent);
  if (node == nullptr || static_cast<size_t>(row) >= node->children.size()) return {};
  return createIndex(row, column, node->children[static_cast<size_t>(row)].get());
}

QModelIndex DetailDD::parent(const QModelIndex& child) const {
  const model::FolderInfo* node = nodeAt(child);
  if (node == nullptr) return {};
  auto link = parents_.find(node);
  if (link == parents_.end()) return {};
  const model::FolderInfo* parentNode = link->second.parent;
  auto up = parents_.find(parentNode);
  const int row = up != parents_.end() ? up->second.row : topRowOf(parentNode);
  if (row < 0) return {};
  return createIndex(row, 0, const_cast<model::FolderInfo*>(parentNode));
}

int DetailDD::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(filterFiles_.size());
  if (parent.column() != 0) return 0;
  const model::FolderInfo* node = nodeAt(parent);
  return node ? static_cast<int>(node->children.size()) : 0;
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
