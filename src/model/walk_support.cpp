#include "model/walk_support.h"

#include <cstdio>

#include "platform/core/dispatch.h"

namespace model::walk {

void printLine(std::string_view line) {
  std::string text(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stdout);
}

ProgressSink progressSink(FolderInfo::ProgressHandler handler) {
  if (!handler) return nullptr;
  return std::make_shared<const FolderInfo::ProgressHandler>(std::move(handler));
}

void postProgress(const ProgressSink& sink, std::string text, int64_t bytes) {
  if (!sink) return;
  platform::dispatch::mainQueue()->async([sink, text = std::move(text), bytes] { (*sink)(text, bytes); });
}

std::string locationPath(const FolderUrl& location) { return platform::Url(location.url).path(); }

FolderInfoPtr locationNode(const platform::fs::Entry& entry, const FolderUrl& location) {
  return FolderInfo::make({
      .findex = 0,
      .name = entry.name,
      .icon = entry.customIcon().value_or(entry.effectiveIcon()),
      .size = entry.fileSize.value_or(0),
      .color = platform::Color{},
      .isFolder = entry.isDirectory,
      .date = entry.contentModificationDate,
      .url = platform::Url(location.url),
      .isPackage = entry.isPackage,
      .children = {},
      .hidden = entry.isHidden,
      .checked = location.checked,
      .dbNumber = {},
  });
}

FolderInfoPtr entryNode(const platform::fs::Entry& entry, int64_t size, int64_t findex, int64_t checked) {
  return FolderInfo::make({
      .findex = findex,
      .name = entry.name,
      .icon = entry.effectiveIcon(),
      .size = size,
      .color = platform::Color{},
      .isFolder = entry.isDirectory,
      .date = entry.contentModificationDate,
      .url = entry.url(),
      .isPackage = entry.isPackage,
      .children = {},
      .hidden = entry.isHidden,
      .checked = checked,
      .dbNumber = {},
  });
}

int64_t folderSizeAtPath(const std::string& path) {
  bool isDirectory = false;
  if (!platform::fs::fileExists(path, isDirectory) || !isDirectory) return 0;
  platform::fs::Enumerator walk(path);
  int64_t total = 0;
  while (walk.next())
    if (const platform::fs::Entry* entry = walk.entry()) total += entry->fileSize.value_or(0);
  return total;
}

int64_t sizeWithContents(const platform::fs::Entry& entry) {
  if (entry.fileSize) return *entry.fileSize;
  return folderSizeAtPath(entry.path);
}

}  // namespace model::walk
