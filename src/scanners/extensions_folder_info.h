#pragma once
// ExtensionsFolderInfo is the Extensions module's kind of FolderInfo node. It
// adds nothing: it is made from the same fields and keeps them as given, and
// is shared and compared like any other node. The Extensions scan builds
// plain FolderInfo nodes through the Junk File walk, so nothing creates one
// yet.
#include <memory>
#include <utility>

#include "model/folder_info.h"

namespace scanners {

struct ExtensionsFolderInfo : model::FolderInfo {
  explicit ExtensionsFolderInfo(model::FolderInfo fields = {}) : model::FolderInfo(std::move(fields)) {}

  static model::FolderInfoPtr make(model::FolderInfo fields = {}) {
    return std::make_shared<ExtensionsFolderInfo>(std::move(fields));
  }
};

}  // namespace scanners
