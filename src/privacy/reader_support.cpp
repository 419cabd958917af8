#include "privacy/reader_support.h"

#include <chrono>

#include "platform/bundle.h"
#include "platform/dispatch.h"

namespace privacy::reader {

platform::IconRef bundleImage(std::string_view name) {
  platform::IconRef icon;
  icon.filePath = platform::Bundle::main().resourcePath() + "/images/" + std::string(name) + ".png";
  return icon;
}

void postProgress(const PrivacyService::Progress& progress, std::string text) {
  if (!progress) return;
  platform::dispatch::mainQueue()->async([progress, text = std::move(text)] { progress(text, 0); });
}

const std::string* column(const SQLiteUtil::Row& row, const std::string& name) {
  auto it = row.find(name);
  return it == row.end() ? nullptr : &it->second;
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

model::FolderInfoPtr KindNodeBuilder::manageData(PrivacyService::BowserList kind, std::string_view icon, int64_t size,
                                                 std::vector<model::FolderInfoPtr> children) {
  return model::FolderInfo::make({
      .findex = ++counter_,
      .name = std::string(PrivacyService::rawValue(kind)),
      .icon = bundleImage(icon),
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
