#pragma once
// Small pieces the three browser readers share: the kind-node builder, the
// progress posting and row lookups. Pictures come from
// platform::Bundle::imageNamed().
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/folder_info.h"
#include "platform/core/types.h"
#include "platform/resources/bundle.h"
#include "privacy/privacy_folder_info.h"

namespace privacy::reader {

// Posts progress(text, 0) to the main queue; nothing for an empty callback.
void postProgress(const PrivacyService::Progress& progress, std::string text);

// The text of a column, or null when the row has no such column.
const std::string* column(const SQLiteUtil::Row& row, const std::string& name);

// The bytes of the regular files at any depth below `folder`, hidden ones
// included; links are neither followed nor counted. What removing the folder
// frees, and so what a folder entry shows and is credited.
int64_t folderBytes(const std::string& folder);

// An unchecked leaf of a kind node: a row, a saved login, a cookie or a file.
model::FolderInfoPtr makeEntry(int64_t findex, std::string name, const platform::IconRef& icon, int64_t size,
                               platform::Date date, platform::Url url, std::string key);

// Numbers the kind nodes of one reader call 0, 1, 2 ... in the order they are
// built; a kind that is not built takes no number. Each kind shows its own
// bundle image, the same in every browser.
class KindNodeBuilder {
 public:
  model::FolderInfoPtr manageData(PrivacyService::BowserList kind, int64_t size,
                                  std::vector<model::FolderInfoPtr> children);
  // Builds the kind's node from its entries and files it in `tree`.
  void store(PrivacyService::PrivacyTree& tree, PrivacyService::BowserList kind, PrivacyFolderInfo::Entries entries);

 private:
  int64_t counter_ = -1;
};

}  // namespace privacy::reader
