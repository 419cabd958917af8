#include "duplicates/similar_service.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "cleaning/category_size.h"
#include "cleaning/module_clean_service.h"
#include "duplicates/candidate_walk.h"
#include "duplicates/dha_algorithm.h"
#include "duplicates/duplicate_service.h"
#include "duplicates/group_nodes.h"
#include "duplicates/path_name.h"
#include "duplicates/scan_settings.h"
#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "platform/core/dispatch.h"
#include "platform/fs/fs.h"
#include "platform/fs/system_path.h"
#include "platform/media/md5.h"
#include "platform/resources/bundle.h"

namespace duplicates {
namespace {

namespace dispatch = platform::dispatch;
namespace fs = platform::fs;

constexpr int kHashWidth = 9;
constexpr int kHashHeight = 8;
constexpr int kHashingQueues = 4;
// What a decode costs beyond its bytes, in bytes, when spreading pictures.
constexpr int64_t kCostPerPicture = 16 << 10;

ScanSettings& settings() {
  static ScanSettings instance("/Desktop", 3);
  return instance;
}

// The queues of one scan, by their work.
struct ScanQueues {
  std::array<dispatch::QueuePtr, kHashingQueues> hashing;  // "Similar-Serial-Queue1" to 4
  dispatch::QueuePtr insert;                               // "Similar-Serial-Queue5"
};

ScanQueues makeScanQueues() {
  ScanQueues queues;
  for (int i = 0; i < kHashingQueues; ++i)
    queues.hashing[i] = dispatch::makeSerialQueue("Similar-Serial-Queue" + std::to_string(i + 1));
  queues.insert = dispatch::makeSerialQueue("Similar-Serial-Queue" + std::to_string(kHashingQueues + 1));
  return queues;
}

constexpr std::array<std::string_view, 6> kPictureExtensions = {".JPG", ".JPEG", ".jpeg", ".jpg", ".PNG", ".png"};

bool hasPictureName(std::string_view name) {
  return std::any_of(kPictureExtensions.begin(), kPictureExtensions.end(),
                     [name](std::string_view ext) { return name.find(ext) != std::string_view::npos; });
}

// Written and read on the main queue only.
ScanOutcome& lastScanOutcome() {
  static ScanOutcome outcome;
  return outcome;
}

void publish(std::vector<model::Category> categories) {
  model::AppModuleService::publish(SimilarService::moduleIndex, std::move(categories));
}

}  // namespace

std::string SimilarService::path() { return settings().folder(); }
void SimilarService::setPath(std::string folder) { settings().setFolder(std::move(folder)); }
int64_t SimilarService::threshold() { return settings().value(); }
void SimilarService::setThreshold(int64_t distance) { settings().setValue(distance); }
const ScanOutcome& SimilarService::lastScan() { return lastScanOutcome(); }
void SimilarService::resetSettingsForTesting() {
  settings().reset();
  lastScanOutcome() = {};
}

bool SimilarService::similarFilter(const platform::Url& url) {
  return DuplicateService::nameAllowed(url.lastPathComponent());
}

bool SimilarService::checkPicturePath(const std::string& path) {
  if (!hasPictureName(nameOfPath(path))) return false;
  // A link is no picture of its own: grouped with its target, removing the
  // target would leave only the dangling link.
  const auto entry = fs::entryAt(path);
  if (!entry || !entry->isRegularFile) return false;
  // One byte tells that the file opens and reads; an empty file passes.
  return platform::readFileChunks(path, [](const uint8_t*, size_t) {}, 1);
}

bool SimilarService::checkPicture(const platform::Url& filePath) {
  const std::string name = filePath.lastPathComponent();
  if (name.empty() || !hasPictureName(name)) return false;
  return checkPicturePath(Services::handleString(filePath.absoluteString()));
}

void SimilarService::scan(model::FolderInfo::ProgressHandler progress,
                          model::FolderInfo::PercentHandler showPercent, std::function<void()> done) {
  const auto [folder, distance] = settings().snapshot();
  const CandidateWalk walk(folder);
  const ScanQueues queues = makeScanQueues();
  dispatch::Group group;

  auto reporter = std::make_shared<ScanReporter>(
      ScanCallbacks{std::move(progress), std::move(showPercent), std::move(done)},
      1.0f / static_cast<float>(walk.itemCount() + 2));
  // Written on the insert queue only, read after the group has emptied.
  auto table = std::make_shared<PictureHashTable>();
  auto tree = std::make_shared<BKTreeService>();

  // Pictures go in pairs of like size to the hashing queue with the fewest
  // bytes so far, the largest of each batch first, so that one large picture
  // does not hold up the end of the run. A pair's second picture is decoded
  // on a global worker while the queue decodes the first, and the queue waits
  // for it: four queues keep twice as many cores busy, and no more. The
  // picture test's read is the decode's own: a file that cannot be read is
  // left out there.
  auto hashPicture = [group, insertQueue = queues.insert, table, tree](const std::string& picturePath) mutable {
    auto hash = DHAAlgorithm::hashOfReadablePicture(picturePath, kHashWidth, kHashHeight);
    if (!hash) return;
    group.async(insertQueue, [table, tree, picturePath, hash = std::move(*hash)] {
      tree->put(hash, picturePath);
      (*table)[picturePath] = hash;
    });
  };
  std::array<int64_t, kHashingQueues> load{};
  auto updateData = [&](std::vector<std::string> pair, int64_t size) {
    const auto least = std::min_element(load.begin(), load.end()) - load.begin();
    load[least] += size + kCostPerPicture * static_cast<int64_t>(pair.size());
    group.async(queues.hashing[least], [hashPicture, pair = std::move(pair)]() mutable {
      dispatch::Group second;
      if (pair.size() > 1)
        second.async(dispatch::globalQueue(), [hashPicture, path = pair[1]]() mutable { hashPicture(path); });
      hashPicture(pair[0]);
      second.wait();
    });
  };
  const WalkRules rules{.wantsName = hasPictureName, .sharePerListedItem = true, .batchSize = 64};
  reporter->setOutcome(walk.run(*reporter, rules, [&](CandidateBatch batch) {
    auto pictures = batch.files();
    std::stable_sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) { return a.size > b.size; });
    for (size_t i = 0; i < pictures.size(); i += 2) {
      std::vector<std::string> pair{batch.path(pictures[i])};
      int64_t size = pictures[i].size;
      if (i + 1 < pictures.size()) {
        pair.push_back(batch.path(pictures[i + 1]));
        size = std::max(size, pictures[i + 1].size);  // the two decode side by side
      }
      updateData(std::move(pair), size);
    }
  }));

  // One completion run per queue, the insert queue's first; the last of the
  // five hands over, once.
  auto finished = std::make_shared<std::atomic<int>>(0);
  auto complete = [finished, table, tree, reporter, folder, distance] {
    if (finished->fetch_add(1, std::memory_order_acq_rel) + 1 != kHashingQueues + 1) return;
    const float share = reporter->takeShare();
    dispatch::mainQueue()->async([reporter, share, text = model::LanguageBundle::localized("Analyzing Data")] {
      const auto& callbacks = reporter->callbacks();
      if (callbacks.progress) callbacks.progress(text, 0);
      if (callbacks.showPercent) callbacks.showPercent(share);
    });
    dispatch::globalQueue()->async([table, tree, reporter, folder, distance] {
      analyzingData(table, tree, reporter, folder, distance);
    });
  };
  group.notify(queues.insert, complete);
  for (const auto& queue : queues.hashing) group.notify(queue, complete);
}

void SimilarService::analyzingData(std::shared_ptr<PictureHashTable> data, std::shared_ptr<BKTreeService> bkTree,
                                   std::shared_ptr<ScanReporter> reporter, std::string scanFolder,
                                   int64_t threshold) {
  auto queue = dispatch::makeSerialQueue("Similar-AnalyzingData-Serial-Queue1");
  queue->async([data, bkTree, reporter, scanFolder, threshold] {
    // Photo-library thumbnails and unadjusted originals only join groups.
    const bool inPictures = scanFolder.find(platform::homeDirectory() + "/Pictures") != std::string::npos;
    auto mayAnchor = [inPictures](const std::string& picture) {
      return !inPictures || (picture.find("UNADJUSTEDNONRAW") == std::string::npos &&
                             picture.find("thumb") == std::string::npos);
    };
    auto result = lookUpSimilarGroups(*data, *bkTree, threshold, mayAnchor);
    dispatch::mainQueue()->async(
        [reporter, result = std::move(result), text = model::LanguageBundle::localized("Organize Data")]() mutable {
          const auto& callbacks = reporter->callbacks();
          if (callbacks.progress) callbacks.progress(text, 0);
          organizeData(std::move(result), reporter);
        });
  });
}

void SimilarService::organizeData(std::vector<SimilarGroup> result, std::shared_ptr<ScanReporter> reporter) {
  dispatch::mainQueue()->async([] { publish({}); });
  int64_t totalSize = 0;
  auto groups = buildGroups(result, totalSize);
  if (groups.empty()) groups.push_back(SimilarFolderInfo::emptyCategory());
  dispatch::mainQueue()->async(
      [groups = std::move(groups), reporter, totalSize, text = model::LanguageBundle::localized("Scan Done")]() mutable {
        lastScanOutcome() = reporter->outcome();
        publish(std::move(groups));
        const auto& callbacks = reporter->callbacks();
        if (callbacks.progress) callbacks.progress(text, totalSize);
        if (callbacks.showPercent) callbacks.showPercent(reporter->remainder());
        if (callbacks.done) callbacks.done();
      });
}

std::vector<model::Category> SimilarService::buildGroups(const std::vector<SimilarGroup>& result,
                                                         int64_t& totalSize) {
  std::vector<model::Category> groups;
  for (const auto& [anchor, unsortedMembers] : result) {
    auto members = unsortedMembers;
    std::sort(members.begin(), members.end());
    const auto anchorEntry = fs::entryAt(anchor);

    std::vector<model::FolderInfoPtr> files{memberNode(anchor, anchorEntry, 0)};
    for (const auto& member : members) {
      if (member == anchor) continue;
      files.push_back(memberNode(member, fs::entryAt(member), static_cast<int64_t>(files.size())));
    }
    // The anchor is the one to keep: its size is not counted.
    const int64_t groupSize = cleaning::categorySize(moduleIndex, files);
    totalSize += groupSize;
    model::Category group{
        .title = anchorEntry ? anchorEntry->name : "fileName",
        .image = std::string(defaultIcon),
        .size = groupSize,
        .description = std::to_string(files.size()) + " Item Files",
        .url = model::FolderUrl{.url = ""},
        .urls = {},
        // The values read are those of keysToRead, which hold no type description.
        .type = "Picture",
        .files = std::move(files),
        .state = model::kUnchecked,
        .realImage = anchorEntry ? anchorEntry->effectiveIcon() : platform::Bundle::imageNamed(defaultIcon),
        .finder = static_cast<int64_t>(groups.size()),
    };
    groups.push_back(std::move(group));
  }
  return groups;
}

void SimilarService::cleanSimilar(std::shared_ptr<cleaning::CleanProtocol> cleanController) {
  cleaning::ModuleCleanService::cleanModule(moduleIndex, std::move(cleanController));
}

bool SimilarService::getHammingResult(const BKTreeService::Term& pic1, const BKTreeService::Term& pic2,
                                      int64_t threshold) {
  return BKTreeService::calculateHamming(pic1, pic2) < threshold;
}

model::Category SimilarFolderInfo::emptyCategory() {
  return placeholderCategory({
      .cateName = SimilarService::emptyCateName,
      .cateDesc = SimilarService::emptyCateDesc,
      .fileName = SimilarService::emptyFileName,
      .cateType = SimilarService::emptyCateType,
      .icon = SimilarService::defaultIcon,
  });
}

}  // namespace duplicates
