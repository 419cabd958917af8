#include "scanners/extension_service.h"

#include "cleaning/folder_info_helper_tool.h"
#include "scanners/junk_file_service.h"
#include "scanners/scan_shares.h"

namespace scanners {

void ExtensionService::scan(ProgressHandler progress, PercentHandler showPercent, DoneHandler done) {
  auto categories = copyCategories(moduleIndex);
  const size_t count = categories ? categories->size() : 0;
  auto shares = ScanShares::make(std::move(showPercent), count);
  for (size_t i = 0; i < count; ++i) {
    // The page shows finished categories only.
    JunkFileService::scanFolder((*categories)[i], progress, ScanShares::quiet());
    shares->close(i);
  }
  if (count == 0) shares->close(0);
  publishCategories(moduleIndex, std::move(categories), std::move(done));
}

void ExtensionService::remove(const platform::Url& url,
                              std::shared_ptr<cleaning::DeleteFilesProgressProtocol> delegate) {
  cleaning::FolderInfoHelperTool::helperToolMoveFiles({url.absoluteString()}, std::move(delegate));
}

}  // namespace scanners
