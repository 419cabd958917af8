#include "pages/modules/duplicate/kind_chart_view.h"

#include <QChart>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>

namespace pages::duplicate {

KindChartView::KindChartView(QWidget* parent) : QChartView(parent), series_(new QPieSeries()) {
  auto* chart = new QChart();
  series_->setHoleSize(kHoleSize);
  series_->setPieSize(0.85);
  chart->addSeries(series_);
  chart->legend()->setVisible(true);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->setBackgroundVisible(false);
  chart->setMargins(QMargins(5, 5, 5, 5));
  setChart(chart);
  setRenderHint(QPainter::Antialiasing);
  setStyleSheet(QStringLiteral("background: transparent"));
}

void KindChartView::setSlices(const std::vector<Slice>& slices, std::chrono::milliseconds animation) {
  slices_ = slices;
  chart()->setAnimationOptions(animation.count() > 0 ? QChart::SeriesAnimations : QChart::NoAnimation);
  chart()->setAnimationDuration(static_cast<int>(animation.count()));
  series_->clear();
  for (const Slice& slice : slices) {
    QPieSlice* pie = series_->append(slice.label, slice.value);
    pie->setLabelVisible(false);
    pie->setColor(slice.color);
    pie->setBorderColor(Qt::white);
    pie->setBorderWidth(2);
  }
}

void KindChartView::setCenterText(const QString& text) { chart()->setTitle(text); }

}  // namespace pages::duplicate
