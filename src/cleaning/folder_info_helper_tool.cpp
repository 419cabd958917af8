#include "cleaning/folder_info_helper_tool.h"

#include "cleaning/xpc_util.h"

namespace cleaning {

void FolderInfoHelperTool::helpterToolDeleteFiles(const std::vector<std::string>& urls,
                                                  std::shared_ptr<DeleteFilesProgressProtocol> delegate) {
  XPCUtil::main().operationFiles(urls, std::move(delegate), static_cast<int64_t>(OperaKind::deleteFiles));
}

void FolderInfoHelperTool::helperToolShredFiles(const std::vector<std::string>& urls,
                                                std::shared_ptr<DeleteFilesProgressProtocol> delegate) {
  XPCUtil::main().operationFiles(urls, std::move(delegate), static_cast<int64_t>(OperaKind::shredder));
}

void FolderInfoHelperTool::helperToolMoveFiles(const std::vector<std::string>& urls,
                                               std::shared_ptr<DeleteFilesProgressProtocol> delegate) {
  XPCUtil::main().operationFiles(urls, std::move(delegate), static_cast<int64_t>(OperaKind::move));
}

}  // namespace cleaning
