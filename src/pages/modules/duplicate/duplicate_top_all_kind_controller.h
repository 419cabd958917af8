#pragma once
// DuplicateTopAllKindController is the kind chart page ("All") of the
// Duplicate result page: a slice per kind with groups (video, music, image,
// documents, other; the placeholder counts 0), sized by the number of
// groups, in the theme's "charts-color-1" to "-5" in shown order. The chart
// is rebuilt from the catalogue at every appearance; selecting a slice does
// nothing. While the module has no group, a note in the chart's place says
// there is nothing to show, and why when a folder could not be read. Made
// by the Duplicate result page, owned by its kind tab controller; main
// thread only.
#include <chrono>

#include "pages/framework/right_top_view_controller.h"

class QLabel;

namespace pages {

namespace duplicate {
class KindChartView;
}

class DuplicateTopAllKindController : public RightTopViewController {
  Q_OBJECT

 public:
  explicit DuplicateTopAllKindController(QWidget* parent = nullptr);

  void viewWillAppear() override;
  void setChartView(const QString& centString);

  duplicate::KindChartView* allView() const { return allView_; }
  QLabel* emptyNote() const { return emptyNote_; }
  // The entry animation's length (2 s; tests set 0).
  static void setAnimationDurationForTesting(std::chrono::milliseconds duration);

 private:
  duplicate::KindChartView* allView_;
  QLabel* emptyNote_;
};

}  // namespace pages
