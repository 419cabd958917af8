#include "scanners/junk_trash.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "cleaning/module_clean_service.h"
#include "model/app_module_service.h"
#include "platform/core/dispatch.h"
#include "platform/fs/no_follow_fs.h"

namespace scanners {
namespace {

constexpr std::string_view kTrashType = "Trash";

// Passes every report on to the page; at the end first removes the
// descriptions of the checked items that are gone.
class TrashInfoCleanup final : public cleaning::CleanProtocol {
 public:
  TrashInfoCleanup(std::shared_ptr<cleaning::CleanProtocol> page, std::vector<std::string> items)
      : page_(std::move(page)), items_(std::move(items)) {}

  void progress(const std::string& text, int64_t size) override { page_->progress(text, size); }
  void showPercent(float value) override { page_->showPercent(value); }
  void done(bool result, const std::vector<std::string>& errorFiles, int64_t number, int64_t size) override {
    removeDescriptions();
    page_->done(result, errorFiles, number, size);
  }
  void installErrorAndDeleteFile(const std::string& message, int64_t number, int64_t size) override {
    removeDescriptions();
    page_->installErrorAndDeleteFile(message, number, size);
  }
  void installFail(const std::string& error) override { page_->installFail(error); }
  void processed(const std::string& url, int64_t size) override { page_->processed(url, size); }
  void finished(bool result, const std::vector<std::string>& errorFiles) override {
    page_->finished(result, errorFiles);
  }

 private:
  void removeDescriptions() {
    for (const std::string& item : std::exchange(items_, {})) {
      struct stat values {};
      if (lstat(item.c_str(), &values) == 0 || errno != ENOENT) continue;  // still there
      const std::optional<std::string> info = trashInfoPath(item);
      if (!info || lstat(info->c_str(), &values) != 0 || !S_ISREG(values.st_mode)) continue;
      platform::nofollow::removeItemAtPath(*info);
    }
  }

  std::shared_ptr<cleaning::CleanProtocol> page_;
  std::vector<std::string> items_;
};

// The paths of the checked items of the module's Trash categories.
std::vector<std::string> checkedTrashItems(int64_t moduleIndex) {
  std::vector<std::string> items;
  const std::vector<model::Category>* categories = model::AppModuleService::categories(moduleIndex);
  if (!categories) return items;
  for (const model::Category& category : *categories) {
    if (category.type != kTrashType || category.state == model::kUnchecked) continue;
    for (const model::FolderInfoPtr& item : category.files)
      if (item->checked == model::kChecked && item->url.isFileURL()) items.push_back(item->url.path());
  }
  return items;
}

}  // namespace

model::FolderUrl trashFilesLocation(const model::FolderUrl& trash) {
  model::FolderUrl files = trash;
  if (!files.url.ends_with('/')) files.url += '/';
  files.url += "files/";
  return files;
}

std::optional<std::string> trashInfoPath(const std::string& itemPath) {
  const size_t slash = itemPath.rfind('/');
  if (slash == std::string::npos || slash + 1 == itemPath.size()) return std::nullopt;
  const std::string_view folder = std::string_view(itemPath).substr(0, slash);
  constexpr std::string_view kFiles = "/files";
  if (!folder.ends_with(kFiles) || folder.size() == kFiles.size()) return std::nullopt;
  const std::string_view trash = folder.substr(0, folder.size() - kFiles.size());
  return std::string(trash) + "/info/" + itemPath.substr(slash + 1) + ".trashinfo";
}

void cleanWithTrashInfo(int64_t moduleIndex, std::shared_ptr<cleaning::CleanProtocol> cleanController) {
  namespace dispatch = platform::dispatch;
  // The checked items are read in the same main-queue step as the clean's
  // own snapshot of the catalogue.
  auto start = [moduleIndex, page = std::move(cleanController)]() mutable {
    auto items = checkedTrashItems(moduleIndex);
    std::shared_ptr<cleaning::CleanProtocol> receiver =
        items.empty() ? std::move(page) : std::make_shared<TrashInfoCleanup>(std::move(page), std::move(items));
    cleaning::ModuleCleanService::cleanModule(moduleIndex, std::move(receiver));
  };
  if (dispatch::isMainThread()) return start();
  dispatch::mainQueue()->async(std::move(start));
}

}  // namespace scanners
