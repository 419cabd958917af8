#include "scanners/large_and_old_file_service.h"

#include <chrono>

#include "cleaning/module_clean_service.h"
#include "model/app_module_service.h"
#include "scanners/scan_shares.h"

namespace scanners {
namespace {

using std::chrono::seconds;
constexpr seconds kYear{31'536'000};
constexpr seconds kMonth{2'592'000};

void add(std::vector<model::Category>& categories, LargeAndOldFileService::Kind kind, model::FolderInfoPtr node) {
  const auto position = static_cast<size_t>(kind);
  if (position >= categories.size()) return;
  model::Category& category = categories[position];
  node->findex = static_cast<int64_t>(category.files.size());
  category.size += node->size;
  category.files.push_back(std::move(node));
}

}  // namespace

void LargeAndOldFileService::scan(ProgressHandler progress, PercentHandler showPercent, DoneHandler done) {
  auto categories = copyCategories(moduleIndex);
  auto shares = ScanShares::make(std::move(showPercent), 1);
  if (categories) {
    for (model::Category& category : *categories) {
      category.files.clear();
      category.size = 0;
    }
    const std::string libraryPath = model::FolderInfo::getUserHomeDirectory() + "/Library";
    categories = LargeAndOldFileFolderInfo::getLargeAndOldFileInfoList(
        std::move(*categories), std::move(progress), shares->category(0),
        [libraryPath](const platform::fs::Entry& entry) { return largeAndOldFileFilter(entry, libraryPath); });
  }
  shares->close(0);
  publishCategories(moduleIndex, std::move(categories), std::move(done));
}

model::FilterType LargeAndOldFileService::largeAndOldFileFilter(const platform::fs::Entry& props,
                                                                std::string_view libraryPath) {
  const std::string_view path = props.path;
  if (path.find(libraryPath) != std::string_view::npos) return model::FilterType::SkipSelfAndChildren;
  if (path.ends_with(".zip")) return model::FilterType::SkipChildren;
  if (props.isDirectory) return model::FilterType::SkipSelf;
  if (props.fileSize.value_or(0) > minSize) return model::FilterType::NoSkip;
  const auto cutoff = std::chrono::system_clock::now() - kMonth;
  if (props.contentModificationDate < cutoff) return model::FilterType::NoSkip;
  return model::FilterType::SkipSelf;
}

void LargeAndOldFileService::cleanModule(std::shared_ptr<cleaning::CleanProtocol> cleanController) {
  cleaning::ModuleCleanService::cleanModule(moduleIndex, std::move(cleanController));
}

std::vector<model::Category> LargeAndOldFileFolderInfo::getLargeAndOldFileInfoList(
    std::vector<model::Category> categories, ProgressHandler progress, PercentHandler showPercent,
    const EntryFilter& filter) {
  using Kind = LargeAndOldFileService::Kind;
  const model::FolderUrl home{.url = model::AppModuleService::updateModuleURL(LargeAndOldFileService::defaultURL)};
  const auto now = std::chrono::system_clock::now();
  const auto yearAgo = now - kYear;
  const auto monthAgo = now - kMonth;

  model::ChildrenInfo walked = filesFromDirWithFilter(home, std::move(progress), std::move(showPercent), filter);
  for (model::FolderInfoPtr& node : walked.children) {
    bool placed = true;
    if (node->date < yearAgo) {
      add(categories, Kind::LessThanYear, node);
    } else if (node->date < monthAgo) {
      add(categories, Kind::LessThanMonth, node);
    } else {
      placed = false;
    }
    if (node->size <= LargeAndOldFileService::minSize) continue;
    // A node lives in one list: the size list gets its own copy.
    model::FolderInfoPtr sized = placed ? model::FolderInfo::make(*node) : std::move(node);
    sized->dbNumber.clear();
    const Kind kind = sized->size > LargeAndOldFileService::midSize ? Kind::Over100M : Kind::Over5M;
    add(categories, kind, std::move(sized));
  }
  return categories;
}

}  // namespace scanners
