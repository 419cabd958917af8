#include "uninstall/uninstall_service.h"

#include <mutex>
#include <utility>

#include "cleaning/module_clean_service.h"
#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "platform/core/dispatch.h"
#include "platform/fs/system_path.h"
#include "uninstall/application_bundle.h"
#include "uninstall/application_category.h"
#include "uninstall/uninstall_folder_info.h"

namespace uninstall {
namespace dispatch = platform::dispatch;

namespace {

// The scan's nodes carry a plain colour, not the nodes' default white, and
// show when an item was last modified.
constexpr NodeStyle kScanNodes{
    .color = {.red = 0, .green = 0, .blue = 0, .alpha = 1},
    .date = NodeStyle::DateShown::modification,
};

void onMain(dispatch::Task task) { dispatch::mainQueue()->async(std::move(task)); }

// What the measuring tasks of one category building share.
struct Run {
  Run(size_t tasks, UninstallService::Progress progress, UninstallService::Done done)
      : taskCount(tasks), progress(std::move(progress)), done(std::move(done)) {}

  const size_t taskCount;
  const UninstallService::Progress progress;
  const UninstallService::Done done;

  // Appended to by the tasks.
  std::mutex mutex;
  std::vector<model::Category> categories;
  int64_t byteTotal = 0;

  // Main queue only.
  size_t finished = 0;

  void add(model::Category category) {
    std::lock_guard lock(mutex);
    category.finder = static_cast<int64_t>(categories.size());
    byteTotal += category.size;
    categories.push_back(std::move(category));
  }

  // Main queue: the last task's step publishes the run.
  void taskFinished() {
    if (++finished < taskCount) return;
    std::vector<model::Category> list;
    int64_t total = 0;
    {
      std::lock_guard lock(mutex);
      list = std::move(categories);
      total = byteTotal;
    }
    model::AppModuleService::publish(UninstallService::moduleIndex, std::move(list));
    if (progress) progress(model::LanguageBundle::localized("Organize Data"), total);
    if (done) done();
  }
};

}  // namespace

void UninstallService::scan(Progress progress, ShowPercent showPercent, Done done) {
  const std::vector<std::string> names = UninstallFolderInfo::getAppPaths();
  const std::string applications = platform::systemPath(path);

  // One share per application and one for the analysis; the last share takes
  // what is left, so the page's running sum (single precision, in order)
  // ends at exactly 1.
  const float share = 1.0f / static_cast<float>(names.size() + 1);
  float posted = 0;

  AppMatchFile appMatchFile;
  for (const std::string& name : names) {
    onMain([progress, name] {
      if (progress) progress(name, 0);
    });
    std::vector<std::string>& leftovers = appMatchFile[name];
    if (isGoogleChrome(ApplicationBundle::open(applications + "/" + name))) {
      leftovers = UninstallFolderInfo::getChromeInfoList();
    } else {
      const auto found = UninstallFolderInfo::matchAppInfoList(applications, name);
      leftovers.assign(found.begin(), found.end());
    }
    posted += share;
    onMain([showPercent, share] {
      if (showPercent) showPercent(share);
    });
  }

  onMain([progress, showPercent, last = 1.0f - posted] {
    if (progress) progress(model::LanguageBundle::localized("Analyzing Data"), 0);
    if (showPercent) showPercent(last);
  });
  origainData(std::move(appMatchFile), std::move(progress), std::move(showPercent), std::move(done));
}

void UninstallService::origainData(AppMatchFile appMatchFile, Progress progress, ShowPercent /*showPercent*/,
                                   Done done) {
  // Pages read the catalogue on the main queue: empty it there too, ahead of
  // every step this run posts.
  onMain([] { model::AppModuleService::publish(UninstallService::moduleIndex, std::vector<model::Category>{}); });

  auto run = std::make_shared<Run>(appMatchFile.size(), std::move(progress), std::move(done));
  if (appMatchFile.empty()) {
    // No task would ever finish: publish the empty list at once.
    onMain([run] { run->taskFinished(); });
    return;
  }

  const std::string applications = platform::systemPath(path);
  for (auto& [name, leftovers] : appMatchFile) {
    dispatch::globalQueue()->async(
        [run, bundlePath = applications + "/" + name, leftovers = std::move(leftovers)] {
          run->add(buildApplicationCategory(bundlePath, leftovers, kScanNodes));
          onMain([run] { run->taskFinished(); });
        });
  }
}

void UninstallService::cleanModule(std::shared_ptr<cleaning::CleanProtocol> cleanController) {
  cleaning::ModuleCleanService::cleanModule(moduleIndex, std::move(cleanController));
}

}  // namespace uninstall
