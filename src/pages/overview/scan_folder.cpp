#include "pages/overview/scan_folder.h"

#include <filesystem>
#include <system_error>

#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "model/module_index.h"

namespace pages {

std::string scanFolderOf(int64_t moduleIndex) {
  if (moduleIndex == model::module_index::kDuplicate) return duplicates::DuplicateService::path();
  if (moduleIndex == model::module_index::kSimilar) return duplicates::SimilarService::path();
  return {};
}

void setScanFolderOf(int64_t moduleIndex, std::string folder) {
  if (moduleIndex == model::module_index::kDuplicate) duplicates::DuplicateService::setPath(std::move(folder));
  if (moduleIndex == model::module_index::kSimilar) duplicates::SimilarService::setPath(std::move(folder));
}

std::optional<std::string> resolvedScanFolder(const std::string& chosen) {
  if (chosen.empty() || chosen.front() != '/') return std::nullopt;
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(chosen, error);
  if (error || !std::filesystem::is_directory(canonical, error) || error) return std::nullopt;
  return canonical.string();
}

}  // namespace pages
