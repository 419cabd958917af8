#include "uninstall/application_category.h"

#include <chrono>
#include <optional>

#include "model/folder_info.h"
#include "platform/fs/fs.h"
#include "platform/fs/type_identifier.h"
#include "platform/fs/url.h"
#include "platform/resources/bundle.h"
#include "uninstall/application_bundle.h"

namespace uninstall {
namespace fs = platform::fs;

namespace {

constexpr const char* kAppCache = "App_Cache";
constexpr const char* kNoName = "no name";      // an application whose values cannot be read
constexpr const char* kLeftoverName = "app";    // a leftover whose values cannot be read

platform::Date dateOf(const std::optional<fs::Entry>& values, const NodeStyle& style) {
  if (!values) return std::chrono::system_clock::now();
  return style.date == NodeStyle::DateShown::access ? values->contentAccessDate : values->contentModificationDate;
}

platform::IconRef iconOf(const std::optional<fs::Entry>& values) {
  if (!values) return appCacheImage();
  platform::IconRef icon = values->effectiveIcon();
  return icon.empty() ? appCacheImage() : icon;
}

// What the user knows the application as: the name its Info.plist shows,
// else the file name without its extension.
std::string applicationName(const std::optional<fs::Entry>& values, const std::string& bundlePath) {
  if (!values) return kNoName;
  if (auto bundle = ApplicationBundle::open(bundlePath); bundle && bundle->displayName) return *bundle->displayName;
  std::string_view name = values->name;
  if (platform::extensionOf(name) == "app") name.remove_suffix(4);
  return name.empty() ? std::string(kNoName) : std::string(name);
}

// Everything below a folder; a file or link counts its own size.
int64_t sizeOf(const std::optional<fs::Entry>& values) {
  if (!values) return 0;
  if (values->isDirectory) return model::FolderInfo::getFolderSize(platform::Url::fileURLWithPath(values->path, true));
  return values->fileSize.value_or(0);
}

model::FolderInfoPtr leftoverNode(const std::string& path, int64_t findex, const NodeStyle& style) {
  const std::optional<fs::Entry> values = fs::entryAt(path);
  const bool isFolder = values && values->isDirectory;
  return model::FolderInfo::make({
      .findex = findex,
      .name = values ? values->name : kLeftoverName,
      .icon = iconOf(values),
      .size = sizeOf(values),
      .color = style.color,
      .isFolder = isFolder,
      .date = dateOf(values, style),
      .url = platform::Url::fileURLWithPath(path, isFolder),
      .isPackage = false,
      .children = {},
      .hidden = false,
      .checked = model::kUnchecked,
      .dbNumber = {},
  });
}

}  // namespace

platform::IconRef appCacheImage() { return platform::Bundle::imageNamed(kAppCache); }

model::Category buildApplicationCategory(const std::string& bundlePath, const std::vector<std::string>& leftovers,
                                         const NodeStyle& style) {
  const std::optional<fs::Entry> values = fs::entryAt(bundlePath);
  const std::string name = applicationName(values, bundlePath);
  const platform::IconRef icon = iconOf(values);
  const int64_t applicationSize = sizeOf(values);

  std::vector<model::FolderInfoPtr> files;
  files.reserve(leftovers.size() + 1);
  files.push_back(model::FolderInfo::make({
      .findex = 0,
      .name = name,
      .icon = icon,
      .size = applicationSize,
      .color = style.color,
      .isFolder = true,
      .date = dateOf(values, style),
      .url = platform::Url::fileURLWithPath(bundlePath, values && values->isDirectory),
      .isPackage = false,
      .children = {},
      .hidden = false,
      .checked = model::kUnchecked,
      .dbNumber = {},
  }));

  int64_t leftoverSum = 0;
  for (const std::string& path : leftovers) {
    files.push_back(leftoverNode(path, static_cast<int64_t>(files.size()), style));
    leftoverSum += files.back()->size;
  }

  return model::Category{
      .title = name,
      .image = kAppCache,
      .size = applicationSize + leftoverSum,
      .description = bundlePath,
      .url = model::FolderUrl{.url = bundlePath, .type = "Folder", .checked = model::kUnchecked},
      .urls = {},
      .type = "app",
      .files = std::move(files),
      .state = model::kUnchecked,
      .realImage = icon,
      .finder = std::nullopt,
  };
}

}  // namespace uninstall
