#include "pages/modules/duplicate/group_dd.h"

#include "model/app_module_service.h"
#include "pages/modules/duplicate/duplicate_page_logic.h"
#include "shell/bundle_image.h"

namespace pages::duplicate {

GroupDD::GroupDD(int64_t moduleIndex, bool refusesPlaceholder, QObject* parent)
    : QAbstractListModel(parent), moduleIndex_(moduleIndex), refusesPlaceholder_(refusesPlaceholder) {}

void GroupDD::reloadData(std::vector<model::Category> groups) {
  beginResetModel();
  groups_ = std::move(groups);
  labels_ = groupLabelsOf(groups_);
  filter();
  endResetModel();
}

void GroupDD::searchFiles(std::string keywords) {
  beginResetModel();
  keywords_ = std::move(keywords);
  filter();
  endResetModel();
}

void GroupDD::filter() { rows_ = searchGroupRows(groups_, keywords_); }

void GroupDD::sort(const SortRequest& request) {
  beginResetModel();
  sortGroupRows(rows_, groups_, request);
  endResetModel();
}

const model::Category* GroupDD::groupAt(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
  return &groups_[rows_[static_cast<size_t>(row)]];
}

const GroupLabel* GroupDD::labelAt(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return nullptr;
  return &labels_[rows_[static_cast<size_t>(row)]];
}

model::Category* GroupDD::catalogueGroup(const model::Category& group) const {
  if (refused(group)) return nullptr;
  return catalogueEntryOf(group, model::AppModuleService::categories(moduleIndex_));
}

std::optional<std::vector<int64_t>> GroupDD::shownFinders() const {
  return catalogueFinders(groups_, rows_, model::AppModuleService::categories(moduleIndex_),
                          [this](const model::Category& group) { return refused(group); });
}

int64_t GroupDD::liveState(const model::Category& group) const {
  if (refused(group)) return model::kUnchecked;
  const model::Category* entry = catalogueGroup(group);
  return entry ? entry->state : group.state;
}

bool GroupDD::refused(const model::Category& group) const { return refusesPlaceholder_ && isPlaceholderGroup(group); }

void GroupDD::refreshRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  emit dataChanged(index(row, 0), index(row, 0));
}

void GroupDD::refreshAll() {
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

QIcon GroupDD::imageOf(const model::Category& group) {
  // The first copy's own icon when the desktop has it, else the bundle's.
  if (group.realImage) {
    QIcon real = icons_.icon(*group.realImage);
    if (!real.isNull()) return real;
  }
  return shell::bundleIcon(group.image);
}

int GroupDD::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant GroupDD::data(const QModelIndex& index, int role) const {
  const model::Category* group = groupAt(index.row());
  if (group == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(labelAt(index.row())->text);
    case Qt::ToolTipRole: {
      const GroupLabel* label = labelAt(index.row());
      return QString::fromStdString(label->place.empty() ? group->title : group->title + "\n" + label->place);
    }
    case Qt::CheckStateRole: {
      const int64_t state = liveState(*group);
      return state == model::kChecked         ? Qt::Checked
             : state == model::kPartlyChecked ? Qt::PartiallyChecked
                                              : Qt::Unchecked;
    }
    case Qt::SizeHintRole:
      return QSize(0, kRowHeight);
    default:
      return {};
  }
}

Qt::ItemFlags GroupDD::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace pages::duplicate
