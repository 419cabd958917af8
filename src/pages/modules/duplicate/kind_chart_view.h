#pragma once
// KindChartView is the Duplicate kind chart: a Qt Charts pie with one slice
// per kind that has groups, a hole of 0.72 of the radius, the legend on and
// the slice labels off, and an entry animation whose length is set by the
// page (2 s in the product, none in tests). What it shows is kept where a
// test can read it back. Owned by its page through Qt's parent; main thread.
#include <chrono>
#include <string>
#include <vector>

#include <QChartView>
#include <QColor>

class QPieSeries;

namespace pages::duplicate {

class KindChartView : public QChartView {
  Q_OBJECT

 public:
  struct Slice {
    QString label;
    double value = 0;
    QColor color;
  };
  static constexpr double kHoleSize = 0.72;

  explicit KindChartView(QWidget* parent = nullptr);

  // Replaces the slices; an empty list shows an empty chart. The slices
  // build up over `animation` (none for 0).
  void setSlices(const std::vector<Slice>& slices, std::chrono::milliseconds animation);
  void setCenterText(const QString& text);

  const std::vector<Slice>& slices() const { return slices_; }
  QPieSeries* series() const { return series_; }

 private:
  std::vector<Slice> slices_;
  QPieSeries* series_;
};

}  // namespace pages::duplicate
