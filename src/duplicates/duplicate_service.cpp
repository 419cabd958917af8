#include "duplicates/duplicate_service.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>

#include "cleaning/module_clean_service.h"
#include "duplicates/group_nodes.h"
#include "duplicates/path_name.h"
#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "platform/core/dispatch.h"
#include "platform/fs/fs.h"
#include "platform/fs/system_path.h"

namespace duplicates {
namespace {

namespace dispatch = platform::dispatch;
namespace fs = platform::fs;

std::mutex gPathMutex;
std::optional<std::string> gPath;  // unset: the default below the home folder
std::atomic<int64_t> gSize{0};

// size KiB in bytes, saturating instead of overflowing.
int64_t sizeLimit(int64_t kibibytes) {
  if (kibibytes <= 0) return 0;
  if (kibibytes > std::numeric_limits<int64_t>::max() / 1024) return std::numeric_limits<int64_t>::max();
  return kibibytes * 1024;
}

void publish(std::vector<model::Category> categories) {
  auto& modules = model::AppModuleService::appModules();
  if (DuplicateService::moduleIndex < static_cast<int64_t>(modules.size()))
    modules[DuplicateService::moduleIndex].categories = std::move(categories);
}

}  // namespace

std::string DuplicateService::path() {
  std::lock_guard lock(gPathMutex);
  return gPath ? *gPath : platform::homeDirectory() + "/Documents";
}

void DuplicateService::setPath(std::string folder) {
  std::lock_guard lock(gPathMutex);
  gPath = std::move(folder);
}

int64_t DuplicateService::size() { return gSize.load(); }
void DuplicateService::setSize(int64_t kibibytes) { gSize.store(kibibytes); }

void DuplicateService::resetSettingsForTesting() {
  {
    std::lock_guard lock(gPathMutex);
    gPath.reset();
  }
  gSize.store(0);
}

bool DuplicateService::nameAllowed(std::string_view name) {
  return std::none_of(Back_List.begin(), Back_List.end(),
                      [name](std::string_view fragment) { return name.find(fragment) != std::string_view::npos; });
}

bool DuplicateService::duplicateFilter(const platform::Url& url) { return nameAllowed(url.lastPathComponent()); }

void DuplicateService::scan(model::FolderInfo::ProgressHandler progress,
                            model::FolderInfo::PercentHandler showPercent, std::function<void()> done) {
  auto queue = dispatch::makeSerialQueue("Duplicate-Queue");
  dispatch::Group insertions;
  const std::string folder = path();
  const int64_t limit = sizeLimit(size());

  const auto listing = fs::contentsOfDirectory(folder, /*skipsHiddenFiles=*/true);
  const int64_t itemCount = listing ? static_cast<int64_t>(listing->size()) : 0;
  auto reporter = std::make_shared<ScanReporter>(
      ScanCallbacks{std::move(progress), std::move(showPercent), std::move(done)},
      1.0f / static_cast<float>(itemCount + 2));
  auto sizeAndPath = std::make_shared<SizeAndPath>();  // written on `queue` only

  // Insertions go to the queue in batches: one task per file would cost more
  // than the walk itself on large trees.
  using Batch = std::vector<std::pair<int64_t, std::string>>;
  constexpr size_t kBatchSize = 512;
  Batch batch;
  auto flush = [&] {
    if (batch.empty()) return;
    insertions.async(queue, [sizeAndPath, batch = std::move(batch)]() mutable {
      for (auto& [fileSize, url] : batch) (*sizeAndPath)[fileSize].push_back(std::move(url));
    });
    batch = {};
  };
  auto insert = [&](int64_t fileSize, const std::string& filePath) {
    batch.emplace_back(fileSize, platform::Url::fileURLWithPath(filePath).absoluteString());
    if (batch.size() == kBatchSize) flush();
  };

  for (const fs::Entry& item : listing ? *listing : std::vector<fs::Entry>{}) {
    reporter->postProgress(item.url().absoluteString(), 0);
    if (!nameAllowed(item.name)) {
      reporter->postShare();
      continue;
    }
    if (item.isDirectory) {
      fs::Enumerator walk(item.path, {.skipsPackageDescendants = true, .skipsHiddenFiles = true});
      while (walk.next()) {
        if (!nameAllowed(nameOfPath(walk.path()))) {
          walk.skipDescendants();
          continue;
        }
        const fs::Entry* entry = walk.entry();
        if (!entry || !entry->isRegularFile) continue;
        const int64_t fileSize = entry->fileSize.value_or(0);
        if (fileSize > limit) insert(fileSize, entry->path);
      }
      reporter->postShare();
    } else if (item.isRegularFile && item.fileSize.value_or(0) > limit) {
      insert(item.fileSize.value_or(0), item.path);
      reporter->postShare();
    }
  }

  flush();
  insertions.notify(queue, [sizeAndPath, reporter] {
    const float share = reporter->takeShare();
    dispatch::mainQueue()->async([reporter, share, text = model::LanguageBundle::localized("Analyzing Data")] {
      const auto& callbacks = reporter->callbacks();
      if (callbacks.progress) callbacks.progress(text, 0);
      if (callbacks.showPercent) callbacks.showPercent(share);
    });
    dispatch::globalQueue()->async([table = std::move(*sizeAndPath), reporter]() mutable {
      analysisSizeAndPathData(std::move(table), reporter);
    });
  });
}

void DuplicateService::analysisSizeAndPathData(SizeAndPath sizeAndPath, std::shared_ptr<ScanReporter> reporter) {
  hashBuckets(std::move(sizeAndPath), [reporter](MD5AndPath md5AndPath) {
    reporter->postProgress(model::LanguageBundle::localized("Collating data"), 0);
    organizeData(std::move(md5AndPath), reporter);
  });
}

void DuplicateService::organizeData(MD5AndPath md5AndPath, std::shared_ptr<ScanReporter> reporter) {
  dispatch::mainQueue()->async([] { publish({}); });
  dispatch::globalQueue()->async([table = std::move(md5AndPath), reporter] {
    auto groups = buildGroups(table);
    dispatch::mainQueue()->async([groups = std::move(groups), reporter]() mutable {
      publish(std::move(groups));
      const auto& callbacks = reporter->callbacks();
      if (callbacks.showPercent) callbacks.showPercent(reporter->remainder());
      if (callbacks.done) callbacks.done();
    });
  });
}

std::vector<model::Category> DuplicateService::buildGroups(const MD5AndPath& md5AndPath) {
  std::vector<model::Category> groups;
  for (const auto& [digest, urls] : md5AndPath) {
    if (urls.size() < 2) continue;
    std::vector<std::string> sorted = urls;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());

    std::vector<model::FolderInfoPtr> copies;
    std::optional<fs::Entry> first;
    for (size_t i = 0; i < sorted.size(); ++i) {
      const std::string filePath = Services::handleString(sorted[i]);
      auto entry = fs::entryAt(filePath);
      if (i == 0) first = entry;
      copies.push_back(memberNode(filePath, entry, static_cast<int64_t>(i)));
    }
    model::Category group{
        .title = first ? first->name : "file",
        .image = std::string(defaultIcon),
        .size = first ? first->fileSize.value_or(0) : 0,  // one copy's size
        .description = std::to_string(copies.size()) + " Item Files",
        .url = model::FolderUrl{.url = ""},
        .urls = {},
        .type = first ? std::string(first->typeIdentifier()) : "other",
        .files = std::move(copies),
        .state = model::kUnchecked,
        .realImage = first ? first->effectiveIcon() : bundleImage(defaultIcon),
        .finder = static_cast<int64_t>(groups.size()),
    };
    groups.push_back(std::move(group));
  }
  return groups;
}

void DuplicateService::cleanDuplicate(std::shared_ptr<cleaning::CleanProtocol> cleanController) {
  cleaning::ModuleCleanService::cleanModule(moduleIndex, std::move(cleanController));
}

std::vector<model::Category> DuplicateService::filterFile(duplicateKind kind) {
  std::vector<model::Category> kept;
  const auto& modules = model::AppModuleService::appModules();
  if (moduleIndex < static_cast<int64_t>(modules.size()) && modules[moduleIndex].categories) {
    for (const auto& group : *modules[moduleIndex].categories) {
      if (isOfKind(group.type, kind)) kept.push_back(group);
    }
  }
  if (kept.empty()) kept.push_back(DuplicateFolderInfo::emptyCategory());
  return kept;
}

model::Category DuplicateFolderInfo::emptyCategory() {
  return placeholderCategory({
      .cateName = DuplicateService::emptyCateName,
      .cateDesc = DuplicateService::emptyCateDesc,
      .fileName = DuplicateService::emptyFileName,
      .cateType = DuplicateService::emptyCateType,
      .icon = DuplicateService::defaultIcon,
  });
}

}  // namespace duplicates
