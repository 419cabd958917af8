/*
 * Fills two catalogue modules with the same generated groups, then times the kind page with its
 * bottom bar, and after that the Similar page. The groups must be stored before the controllers
 * reload. The kind shown is a static member set ahead of the reload calls, and selections and row
 * numbers carry over between steps, so their order matters.
 */
#include "duplicate_pages_figures.h"

#include <cstdio>
#include <string>

#include <QCheckBox>
#include <QLabel>

#include "duplicates/duplicate_service.h"
#include "duplicates/similar_service.h"
#include "model/app_module_service.h"
#include "pages/framework/detail_dd.h"
#include "pages/modules/duplicate/duplicate_bottom_detail_controller.h"
#include "pages/modules/duplicate/duplicate_tab_switch_controller.h"
#include "pages/modules/duplicate/duplicate_top_kind_controller.h"
#include "pages/modules/duplicate/group_dd.h"
#include "pages/modules/duplicate/similar_top_detail_controller.h"
#include "step_timer.h"

namespace bench {
namespace {

constexpr size_t kGroups = 100'000;
constexpr size_t kCopies = 10;

// Groups of five kinds in turn; the copies' paths are all different.
std::vector<model::Category> makeGroups() {
  static const char* kTypes[] = {"public.mpeg-4", "public.mp3", "public.jpeg", "com.microsoft.word.document",
                                 "public.plain-text"};
  std::vector<model::Category> groups(kGroups);
  // Everything is computed from g, so runs are repeatable. 7919 shares no factor with 100,000, so
  // titles are shuffled but unique: g = 13 gives group-2947.dat. Taking g % 5 puts exactly 20,000
  // groups in each type.
  for (size_t g = 0; g < kGroups; ++g) {
    auto& group = groups[g];
    group.title = "group-" + std::to_string((g * 7919) % kGroups) + ".dat";
    group.image = "App_Cache";
    group.type = kTypes[g % 5];
    // This is the size of one copy, not the group's total; the copies below reuse it, so it must
    // be set before them. Group 0 gets size 0.
    group.size = static_cast<int64_t>((g * 104729) % 5'000'000);
    group.finder = static_cast<int64_t>(g);
    for (size_t c = 0; c < kCopies; ++c)
      group.files.push_back(model::FolderInfo::make(
          {.findex = static_cast<int64_t>(c),
           .name = "copy-" + std::to_string(c) + ".dat",
           .size = group.size,
           .url = platform::Url::fileURLWithPath("/data/g" + std::to_string(g) + "/c" + std::to_string(c))}));
  }
  return groups;
}

}  // namespace

void printDuplicatePageFigures() {
  std::printf("\nDuplicate and Similar result pages\n");
  auto& modules = model::AppModuleService::appModules();
  const auto dup = static_cast<size_t>(duplicates::DuplicateService::moduleIndex);
  const auto sim = static_cast<size_t>(duplicates::SimilarService::moduleIndex);
  timed("build 100,000 groups, 1,000,000 copies", [&] { modules[dup].categories = makeGroups(); });
  // The Similar list holds the same groups (value copies over shared nodes).
  modules[sim].categories = modules[dup].categories;

  pages::DuplicateTopKindController kinds;
  kinds.resize(1000, 600);
  pages::DuplicateBottomDetailController bar;
  // Set outside the timed step, which then covers only the reload.
  pages::DuplicateTabSwitchController::currentToKind = "Image";
  timed("kind switch to Images (20,000 groups)", [&] {
    kinds.categoryRow = 0;
    kinds.reloadCateData();
    kinds.reloadData();
  });
  pages::DuplicateTabSwitchController::currentToKind = "Video";
  timed("kind switch to Videos", [&] {
    kinds.categoryRow = 0;
    kinds.reloadCateData();
    kinds.reloadData();
  });
  timed("groups' Select All over the kind shown (on)", [&] { kinds.selectCategoryBtn()->click(); });
  // Timed apart from the click, unlike the single copy step further down, which counts both
  // together.
  timed("bar refresh after it", [&] { bar.updateSelectItemNumberAndSize(); });
  std::printf("  (%s)\n", bar.selectItemNumberAndSizeLabel()->text().toStdString().c_str());
  // The second click undoes the first, so the copy click below does not start from a full
  // selection.
  timed("groups' Select All over the kind shown (off)", [&] { kinds.selectCategoryBtn()->click(); });
  timed("one copy click and bar refresh", [&] {
    kinds.detailUpdateStatus(kinds.detailDD()->index(0, 0));
    bar.updateSelectItemNumberAndSize();
  });

  pages::SimilarTopDetailController similar;
  similar.resize(1000, 600);
  timed("Similar: read 100,000 groups", [&] {
    similar.reloadCateData();
    similar.reloadData();
  });
  // The field's keystroke without its usage event.
  timed("Similar: search keystroke", [&] {
    similar.groupDD()->searchFiles("group-12");
    // Goes back to the first row, since a row chosen in the full list could lie past the end of
    // the filtered one.
    similar.categoryRow = 0;
    similar.reloadData();
  });
  // Titles starting with group-12 number 1,111: 12 itself, 10 from 120, 100 from 1200 and 1,000
  // from 12000.
  std::printf("  (%d groups match)\n", similar.groupDD()->rowCount());
  timed("Similar: search cleared", [&] {
    similar.groupDD()->searchFiles("");
    similar.reloadData();
  });
}

}  // namespace bench
