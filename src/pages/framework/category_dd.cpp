#include "pages/framework/category_dd.h"

#include <algorithm>

#include "model/app_module_service.h"
#include "settings/widgets/localized_text.h"
#include "shell/bundle_image.h"

namespace pages {
namespace {

using settings::L;

std::vector<CategoryRow> recordsOf(const std::vector<model::Category>& cates) {
  std::vector<CategoryRow> rows;
  rows.reserve(cates.size());
  for (size_t i = 0; i < cates.size(); ++i) {
    const model::Category& c = cates[i];
    rows.push_back({static_cast<int64_t>(i), c.title, c.description, c.image, c.realImage, c.size, c.state,
                    c.files.size(), c.files.empty() ? nullptr : c.files.front()});
  }
  return rows;
}

}  // namespace

CategoryDD::CategoryDD(const std::vector<model::Category>& cates, QObject* parent)
    : QAbstractListModel(parent), categories_(recordsOf(cates)) {}

void CategoryDD::reloadData(const std::vector<model::Category>& cates) {
  beginResetModel();
  categories_ = recordsOf(cates);
  filter();
  endResetModel();
}

void CategoryDD::refreshStates(int64_t moduleIndex) {
  const auto& modules = model::AppModuleService::appModules();
  if (moduleIndex < 0 || static_cast<size_t>(moduleIndex) >= modules.size()) return;
  const auto& cates = modules[static_cast<size_t>(moduleIndex)].categories;
  if (!cates) return;
  for (CategoryRow& row : categories_) {
    if (row.catalogueIndex < 0 || static_cast<size_t>(row.catalogueIndex) >= cates->size()) continue;
    row.state = (*cates)[static_cast<size_t>(row.catalogueIndex)].state;
    row.size = (*cates)[static_cast<size_t>(row.catalogueIndex)].size;
  }
  if (!filterFiles_.empty()) emit dataChanged(index(0), index(static_cast<int>(filterFiles_.size()) - 1));
}

void CategoryDD::searchFiles(std::string keywords) {
  beginResetModel();
  keywords_ = std::move(keywords);
  filter();
  endResetModel();
}

void CategoryDD::filter() {
  if (keywords_.empty()) {
    filterFiles_ = allRows(categories_.size());
    return;
  }
  std::vector<std::string> folded;
  folded.reserve(categories_.size());
  for (const CategoryRow& row : categories_) folded.push_back(caseFolded(row.title));
  filterFiles_ = searchRows(folded, caseFolded(keywords_));
}

void CategoryDD::sort(std::string_view sortDirection, std::string_view sortby) {
  if (auto key = sortKeyNamed(sortby)) sort(*key, sortDirectionNamed(sortDirection));
}

void CategoryDD::sort(SortKey key, SortDirection direction) {
  const auto& c = categories_;
  if (key == SortKey::date) return;  // categories carry no date
  beginResetModel();
  if (key == SortKey::name)
    sortRows(filterFiles_, direction, [&c](size_t i) -> const std::string& { return c[i].title; });
  else
    sortRows(filterFiles_, direction, [&c](size_t i) { return c[i].size; });
  endResetModel();
}

bool CategoryDD::isCatalogued(const CategoryRow& row, const std::vector<model::Category>* cates) {
  if (cates == nullptr || row.catalogueIndex < 0 || static_cast<size_t>(row.catalogueIndex) >= cates->size())
    return false;
  const model::Category& c = (*cates)[static_cast<size_t>(row.catalogueIndex)];
  if (c.title != row.title || c.files.size() != row.fileCount) return false;
  return c.files.empty() || c.files.front() == row.firstFile.lock();
}

bool CategoryDD::allCatalogued(const std::vector<model::Category>* cates) const {
  if (cates == nullptr || cates->size() != categories_.size()) return false;
  return std::all_of(categories_.begin(), categories_.end(),
                     [cates](const CategoryRow& row) { return isCatalogued(row, cates); });
}

const CategoryRow* CategoryDD::rowAt(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= filterFiles_.size()) return nullptr;
  return &categories_[filterFiles_[static_cast<size_t>(row)]];
}

int CategoryDD::rowOfCategory(int64_t catalogueIndex) const {
  for (size_t row = 0; row < filterFiles_.size(); ++row)
    if (categories_[filterFiles_[row]].catalogueIndex == catalogueIndex) return static_cast<int>(row);
  return -1;
}

QIcon CategoryDD::imageOf(const CategoryRow& row) {
  if (row.realImage && !row.realImage->empty()) return icons_.icon(*row.realImage);
  return shell::bundleIcon(row.image);
}

int CategoryDD::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(filterFiles_.size());
}

QVariant CategoryDD::data(const QModelIndex& index, int role) const {
  const CategoryRow* row = rowAt(index.row());
  if (row == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
      return L(row->title);
    case Qt::CheckStateRole:
      return row->state == model::kChecked         ? Qt::Checked
             : row->state == model::kPartlyChecked ? Qt::PartiallyChecked
                                                   : Qt::Unchecked;
    default:
      return {};
  }
}

Qt::ItemFlags CategoryDD::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace pages
