/*
 * Draws the chart of duplicate groups per kind, or a note in its place when there is nothing to
 * draw. Each appearance counts the catalogue's groups again, keeps the kinds that have some, and
 * hands them to the chart as translated, coloured slices.
 */
#include "pages/modules/duplicate/duplicate_top_all_kind_controller.h"

#include <atomic>

#include <QLabel>
#include <QVBoxLayout>

#include "duplicates/duplicate_service.h"
#include "model/app_module_service.h"
#include "pages/modules/duplicate/duplicate_page_logic.h"
#include "pages/modules/duplicate/empty_note.h"
#include "pages/modules/duplicate/kind_chart_view.h"
#include "settings/widgets/localized_text.h"
#include "settings/widgets/ui_util.h"

namespace pages {
namespace {

using settings::L;

// One value for every chart page, read each time the slices are set.
std::atomic<int64_t> gAnimationMs{2000};

}  // namespace

DuplicateTopAllKindController::DuplicateTopAllKindController(QWidget* parent)
    : RightTopViewController(parent),
      allView_(new duplicate::KindChartView(this)),
      emptyNote_(duplicate::makeEmptyNote(this, Qt::AlignCenter)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 8, 24, 8);
  layout->addWidget(allView_);
  layout->addWidget(emptyNote_);
}

void DuplicateTopAllKindController::setAnimationDurationForTesting(std::chrono::milliseconds duration) {
  // A negative duration counts as 0.
  gAnimationMs = duration.count() < 0 ? 0 : duration.count();
}

void DuplicateTopAllKindController::viewWillAppear() {
  RightTopViewController::viewWillAppear();
  setChartView(QString());
}

void DuplicateTopAllKindController::setChartView(const QString& centString) {
  const auto counts = duplicate::kindSlices(
      model::AppModuleService::categories(duplicates::DuplicateService::moduleIndex));
  std::vector<duplicate::KindChartView::Slice> slices;
  int colour = 1;
  for (const auto& slice : duplicate::shownSlices(counts)) {
    slices.push_back({L(slice.label),
                      static_cast<double>(slice.value),
                      settings::UIUtil::themeColor("charts-color-" + std::to_string(colour))});
    // Runs 1 to 5 and then back to 1 (5 % 5 + 1 = 1). It advances per shown slice, so with only
    // music and other they get colours 1 and 2.
    colour = colour % 5 + 1;
  }
  allView_->setCenterText(centString);
  allView_->setSlices(slices, std::chrono::milliseconds(gAnimationMs.load()));
  // Chart and note share the layout, and exactly one of them is meant to show.
  const bool empty = slices.empty();
  allView_->setVisible(!empty);
  duplicate::showEmptyNote(emptyNote_, duplicates::DuplicateService::moduleIndex, empty);
}

}  // namespace pages
