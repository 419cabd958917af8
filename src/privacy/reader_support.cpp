#include "privacy/reader_support.h"

#include <chrono>

#include "platform/core/dispatch.h"
#include "platform/fs/fs.h"
#include "platform/resources/bundle.h"

namespace privacy::reader {

void postProgress(const PrivacyService::Progress& progress, std::string text) {
  if (!progress) return;
  platform::dispatch::mainQueue()->async([progress, text = std::move(text)] { progress(text, 0); });
}

const std::string* column(const SQLiteUtil::Row& row, const std::string& name) {
  auto it = row.find(name);
  return it == row.end() ? nullptr : &it->second;
}

int64_t folderBytes(const std::string& folder) {
  int64_t total = 0;
  platform::fs::Enumerator walk(folder, {});
  while (walk.next())
    if (const auto* entry = walk.entry(); entry && entry->isRegularFile) total += entry->fileSize.value_or(0);
  return total;
}

model::FolderInfoPtr makeEntry(int64_t findex, std::string name, const platform::IconRef& icon, int64_t size,
                               platform::Date date, platform::Url url, std::string key) {
  return model::FolderInfo::make({
      .findex = findex,
      .name = std::move(name),
      .icon = icon,
      .size = size,
      .color = platform::Color{},
      .isFolder = false,
      .date = date,
      .url = std::move(url),
      .isPackage = false,
      .children = {},
      .hidden = false,
      .checked = model::kUnchecked,
      .dbNumber = std::move(key),
  });
}

namespace {

std::string_view imageOf(PrivacyService::BowserList kind) {
  using Kind = PrivacyService::BowserList;
  switch (kind) {
    case Kind::Visit:
      return "Private_Visit";
    case Kind::Download:
    case Kind::DownloadFile:
      return "Private_Download";
    case Kind::KeyWord:
      return "Private_Keyword";
    case Kind::Cookie:
      return "Private_Cookie";
    case Kind::Login:
      return "Private_Login";
    case Kind::Auto:
      return "Private_AutoFill";
    case Kind::LocalStore:
      return "Private_LocalStroge";
  }
  return {};
}

}  // namespace

void KindNodeBuilder::store(PrivacyService::PrivacyTree& tree, PrivacyService::BowserList kind,
                            PrivacyFolderInfo::Entries entries) {
  tree[kind] = manageData(kind, entries.size, std::move(entries.files));
}

model::FolderInfoPtr KindNodeBuilder::manageData(PrivacyService::BowserList kind, int64_t size,
                                                 std::vector<model::FolderInfoPtr> children) {
  const std::string_view icon = imageOf(kind);
  return model::FolderInfo::make({
      .findex = ++counter_,
      .name = std::string(PrivacyService::rawValue(kind)),
      .icon = platform::Bundle::imageNamed(icon),
      .size = size,
      .color = platform::Color{},
      .isFolder = false,
      .date = std::chrono::system_clock::now(),
      .url = platform::Url(),  // a kind has no file
      .isPackage = true,
      .children = std::move(children),
      .hidden = false,
      .checked = model::kUnchecked,
      .dbNumber = {},
  });
}

}  // namespace privacy::reader
