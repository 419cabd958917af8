/*
 * Runs the duplicate scan from folder to published groups. scan walks the folder on the calling
 * thread while a serial queue fills the size buckets; analysisSizeAndPathData then has the buckets
 * hashed, and organizeData builds one category per digest and publishes the list on the main
 * queue. One ScanReporter is passed through all the stages with the callbacks, the progress shares
 * and the walk's outcome. filterFile reads the published list, so it sees a scan's groups only
 * once the last stage has run.
 */
#include "duplicates/duplicate_service.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "cleaning/category_size.h"
#include "cleaning/module_clean_service.h"
#include "duplicates/candidate_walk.h"
#include "duplicates/group_nodes.h"
#include "duplicates/scan_settings.h"
#include "model/app_module_service.h"
#include "model/language_bundle.h"
#include "platform/core/dispatch.h"
#include "platform/fs/fs.h"
#include "platform/resources/bundle.h"

namespace duplicates {
namespace {

namespace dispatch = platform::dispatch;
namespace fs = platform::fs;

ScanSettings& settings() {
  static ScanSettings instance("/Documents", 0);
  return instance;
}

// size KiB in bytes, saturating instead of overflowing.
int64_t sizeLimit(int64_t kibibytes) {
  // The walk takes sizes strictly above the limit, so 0 still leaves out empty files, and 1 KiB
  // leaves out a file of exactly 1024 bytes.
  if (kibibytes <= 0) return 0;
  // Dividing the maximum tests the product without computing it; at the saturated limit no file
  // qualifies.
  if (kibibytes > std::numeric_limits<int64_t>::max() / 1024) return std::numeric_limits<int64_t>::max();
  return kibibytes * 1024;
}

// Written and read on the main queue only.
ScanOutcome& lastScanOutcome() {
  static ScanOutcome outcome;
  return outcome;
}

void publish(std::vector<model::Category> categories) {
  model::AppModuleService::publish(DuplicateService::moduleIndex, std::move(categories));
}

}  // namespace

std::string DuplicateService::path() { return settings().folder(); }
void DuplicateService::setPath(std::string folder) { settings().setFolder(std::move(folder)); }
int64_t DuplicateService::size() { return settings().value(); }
void DuplicateService::setSize(int64_t kibibytes) { settings().setValue(kibibytes); }
// The reference is to the one shared outcome, which the next finished scan overwrites; read it on
// the main queue and copy it to keep it.
const ScanOutcome& DuplicateService::lastScan() { return lastScanOutcome(); }
void DuplicateService::resetSettingsForTesting() {
  settings().reset();
  lastScanOutcome() = {};
}

// The match is case-sensitive and may fall anywhere in the name, so a fragment also rejects longer
// names that contain it.
bool DuplicateService::nameAllowed(std::string_view name) {
  return std::none_of(Back_List.begin(), Back_List.end(),
                      [name](std::string_view fragment) { return name.find(fragment) != std::string_view::npos; });
}

bool DuplicateService::duplicateFilter(const platform::Url& url) { return nameAllowed(url.lastPathComponent()); }

// Blocks the caller for the whole walk, then returns with the hashing still to come; done runs on
// the main queue after the groups are published.
void DuplicateService::scan(model::FolderInfo::ProgressHandler progress,
                            model::FolderInfo::PercentHandler showPercent, std::function<void()> done) {
  auto queue = dispatch::makeSerialQueue("Duplicate-Queue");
  dispatch::Group insertions;
  // One snapshot serves the whole scan, so a later setPath or setSize affects only the next one.
  const auto [folder, kibibytes] = settings().snapshot();

  const CandidateWalk walk(folder);
  // With 8 listed items a share is 0.1; an empty folder gives 0.5, as the added 2 keeps the
  // divisor above zero.
  auto reporter = std::make_shared<ScanReporter>(
      ScanCallbacks{std::move(progress), std::move(showPercent), std::move(done)},
      1.0f / static_cast<float>(walk.itemCount() + 2));
  auto buckets = std::make_shared<SizeBuckets>();  // written on `queue` only

  // Insertions go to the queue a batch at a time: one task per file would
  // cost more than the walk itself on large trees.
  reporter->setOutcome(
      walk.run(*reporter, {.wantsName = {}, .sizeAbove = sizeLimit(kibibytes)}, [&](CandidateBatch batch) {
        insertions.async(queue, [buckets, batch = std::move(batch)]() mutable { buckets->add(std::move(batch)); });
      }));

  // Registered only after run has returned, so the group cannot count as finished between two
  // batches, and the outcome is already stored for the later stages.
  insertions.notify(queue, [buckets, reporter] {
    const float share = reporter->takeShare();
    // Queued before the analysis starts, so the main queue shows this step ahead of whatever the
    // later stages post there.
    dispatch::mainQueue()->async([reporter, share, text = model::LanguageBundle::localized("Analyzing Data")] {
      const auto& callbacks = reporter->callbacks();
      if (callbacks.progress) callbacks.progress(text, 0);
      if (callbacks.showPercent) callbacks.showPercent(share);
    });
    dispatch::globalQueue()->async([buckets, reporter] { analysisSizeAndPathData(std::move(*buckets), reporter); });
  });
}

void DuplicateService::analysisSizeAndPathData(SizeBuckets sizeAndPath, std::shared_ptr<ScanReporter> reporter) {
  // hashSizeBuckets returns at once, so the callback holds its own share of the reporter to keep
  // it alive until the digests are ready.
  hashSizeBuckets(std::move(sizeAndPath), [reporter](MD5AndPath md5AndPath) {
    reporter->postProgress(model::LanguageBundle::localized("Collating data"), 0);
    organizeData(std::move(md5AndPath), reporter);
  });
}

void DuplicateService::organizeData(MD5AndPath md5AndPath, std::shared_ptr<ScanReporter> reporter) {
  // Clears the previous groups while the new ones are built. It is queued before the task that
  // publishes them, so it cannot wipe the new result.
  dispatch::mainQueue()->async([] { publish({}); });
  dispatch::globalQueue()->async([table = std::move(md5AndPath), reporter]() mutable {
    auto groups = buildGroups(table);
    table = {};  // a large result is at its peak here: the table's strings go first
    dispatch::mainQueue()->async([groups = std::move(groups), reporter]() mutable {
      // Set ahead of the callbacks, so a done handler that calls lastScan gets this scan's
      // outcome.
      lastScanOutcome() = reporter->outcome();
      publish(std::move(groups));
      const auto& callbacks = reporter->callbacks();
      if (callbacks.showPercent) callbacks.showPercent(reporter->remainder());
      if (callbacks.done) callbacks.done();
    });
  });
}

namespace {

// One group from the URL strings of its copies: sorted greatest first, each
// copy's current values read.
model::Category groupOf(const std::vector<std::string>& urls) {
  std::vector<std::string> sorted = urls;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());

  std::vector<model::FolderInfoPtr> copies;
  std::optional<fs::Entry> first;
  for (size_t i = 0; i < sorted.size(); ++i) {
    const std::string filePath = model::Services::handleString(sorted[i]);
    auto entry = fs::entryAt(filePath);
    // Only the greatest URL names the group: of a.txt and b.txt in one folder, b.txt gives title,
    // type and icon. If its entry cannot be read, the fallbacks below apply.
    if (i == 0) first = entry;
    // A copy whose entry is absent still gets a node, so the count in the description matches the
    // number of URLs.
    copies.push_back(memberNode(filePath, entry, static_cast<int64_t>(i)));
  }
  const int64_t size = cleaning::categorySize(DuplicateService::moduleIndex, copies);  // one copy's
  return model::Category{
      .title = first ? first->name : "file",
      .image = std::string(DuplicateService::defaultIcon),
      .size = size,
      .description = std::to_string(copies.size()) + " Item Files",
      .url = model::FolderUrl{.url = ""},
      .urls = {},
      .type = first ? std::string(first->typeIdentifier()) : "other",
      .files = std::move(copies),
      .state = model::kUnchecked,
      .realImage = first ? first->effectiveIcon() : platform::Bundle::imageNamed(DuplicateService::defaultIcon),
      .finder = 0,
  };
}

}  // namespace

std::vector<model::Category> DuplicateService::buildGroups(const MD5AndPath& md5AndPath) {
  std::vector<const std::vector<std::string>*> sets;
  for (const auto& [digest, urls] : md5AndPath) {
    if (urls.size() >= 2) sets.push_back(&urls);
  }
  // Reading every copy's values is most of the work: large results are
  // built in a few parts at once, each into its own stretch of the list (in
  // the table's order), so no part is copied into the list afterwards.
  constexpr size_t kParts = 4;
  constexpr size_t kSetsPerPart = 256;
  // 600 sets make 2 parts of 300 and 5000 make 4 of 1250; below 512 there is one part. The lower
  // bound of 1 also keeps the next division valid when there are no sets.
  const size_t parts = std::clamp<size_t>(sets.size() / kSetsPerPart, 1, kParts);
  const size_t perPart = (sets.size() + parts - 1) / parts;
  std::vector<model::Category> groups(sets.size());
  auto build = [&sets, &groups, perPart](size_t part) {
    // perPart is rounded up, so the last part may be shorter: 1025 sets give 257 per part, and
    // part 3 runs from 771 to 1024.
    for (size_t i = part * perPart; i < std::min(sets.size(), (part + 1) * perPart); ++i) {
      groups[i] = groupOf(*sets[i]);
      // Replaces the 0 set by groupOf with the group's position in the returned list.
      groups[i].finder = static_cast<int64_t>(i);
    }
  };
  if (parts == 1) {
    build(0);
  } else {
    dispatch::Group group;
    for (size_t part = 0; part < parts; ++part) group.async(dispatch::globalQueue(), [&build, part] { build(part); });
    // The tasks refer to build, sets and groups on this stack frame, so they must all end before
    // the function returns.
    group.wait();
  }
  return groups;
}

void DuplicateService::cleanDuplicate(std::shared_ptr<cleaning::CleanProtocol> cleanController) {
  cleaning::ModuleCleanService::cleanModule(moduleIndex, std::move(cleanController));
}

std::vector<model::Category> DuplicateService::filterFile(duplicateKind kind) {
  std::vector<model::Category> kept;
  // This reads the published list through a pointer, and scans publish on the main queue, so call
  // it there. A null list is treated like one without matches.
  if (const auto* groups = model::AppModuleService::categories(moduleIndex)) {
    for (const auto& group : *groups) {
      if (isOfKind(group.type, kind)) kept.push_back(group);
    }
  }
  // The result is never empty: without a match it holds one placeholder, which callers must not
  // count as a group.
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
