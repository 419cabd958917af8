#include "pages/modules/shredder/shred_list_model.h"

#include "cleaning/shred_service.h"
#include "platform/fs/fs.h"
#include "platform/gui/pictures.h"

namespace pages {

using cleaning::ShredService;

void ShredListModel::reload() {
  beginResetModel();
  endResetModel();
}

std::string ShredListModel::pathAt(int row) {
  if (row < 0) return {};
  const auto& files = ShredService::shredFile();
  const auto& folders = ShredService::shredDict();
  auto at = static_cast<size_t>(row);
  if (at < files.size()) return files[at];
  at -= files.size();
  return at < folders.size() ? folders[at].first : std::string();
}

QIcon ShredListModel::iconAt(int row) {
  // By the item's own kind: a folder's icon for folders, the MIME type's for files.
  const std::string path = pathAt(row);
  const auto entry = platform::fs::entryAt(path);
  return platform::gui::fileIcon(path, entry && entry->isDirectory);
}

int ShredListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(ShredService::shredFile().size() + ShredService::shredDict().size());
}

QVariant ShredListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return QString::fromStdString(pathAt(index.row()));
  if (role == Qt::SizeHintRole) return QSize(0, kRowHeight);
  return {};
}

}  // namespace pages
