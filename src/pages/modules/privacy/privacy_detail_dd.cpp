#include "pages/modules/privacy/privacy_detail_dd.h"

namespace pages {

PrivacyDetailDD::PrivacyDetailDD(std::vector<model::FolderInfoPtr> files, QObject* parent)
    : DetailDD(std::move(files), parent) {
  connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { rules_.clear(); });
}

}  // namespace pages
