#include "pages/modules/duplicate/copy_cell_view.h"

#include <string>
#include <vector>

#include "pages/modules/duplicate/distinct_text.h"
#include "pages/modules/duplicate/font_width.h"

namespace pages::duplicate {

void CopyCellView::setCopies(const std::vector<model::FolderInfoPtr>& copies) {
  std::vector<const model::FolderInfo*> nodes;
  std::vector<std::string> paths;  // the folders below point into these
  for (const auto& copy : copies) {
    if (copy == nullptr) continue;
    nodes.push_back(copy.get());
    paths.push_back(copy->url.path());
  }
  std::vector<std::string_view> folders;
  folders.reserve(paths.size());
  for (const auto& path : paths) folders.push_back(folderOf(path));
  const std::vector<size_t> starts = distinctFolderStarts(folders);
  starts_.clear();
  for (size_t i = 0; i < nodes.size(); ++i) starts_[nodes[i]] = starts[i];
}

DetailCellView::Layout CopyCellView::rowLayout(const QRect& row) const { return layoutOf(row, kCompactBelow); }

QString CopyCellView::pathLineOf(const model::FolderInfo& node, int width, const QFont& font) const {
  const std::string path = node.url.path();
  const std::string_view folder = folderOf(path);
  const auto start = starts_.find(&node);
  const size_t keepFrom = start == starts_.end() ? folder.size() : start->second;
  return QString::fromStdString(fitKeeping(folder, keepFrom, width, widthInFont(font)));
}

}  // namespace pages::duplicate
