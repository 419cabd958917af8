#include "pages/status/pie_chart_view.h"

#include <algorithm>
#include <cmath>

#include <QChart>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QResizeEvent>
#include <QVariantAnimation>

namespace pages::status {

PieChartView::PieChartView(QWidget* parent)
    : QChartView(parent),
      series_(new QPieSeries()),
      ring_(new QPieSeries()),
      hole_(new QPieSeries()),
      center_(new QLabel(this)),
      buildUp_(new QVariantAnimation(this)) {
  buildUp_->setStartValue(0.0);
  buildUp_->setEndValue(360.0);
  buildUp_->setEasingCurve(QEasingCurve::OutCubic);
  connect(buildUp_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& angle) { series_->setPieEndAngle(angle.toDouble()); });
  auto* chart = new QChart();
  chart->legend()->setVisible(false);
  chart->setBackgroundRoundness(0);
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setTitle(QString());
  // Drawn in the order added: slices, the translucent ring, the hole.
  chart->addSeries(series_);
  chart->addSeries(ring_);
  chart->addSeries(hole_);
  setChart(chart);
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::NoFrame);
  center_->setAlignment(Qt::AlignCenter);
  center_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Selecting a slice changes nothing.
  connect(series_, &QPieSeries::clicked, this, [](QPieSlice*) {});
  setSettings(settings_);
}

void PieChartView::setSettings(const PieSettings& settings) {
  settings_ = settings;
  // The slices' outline is drawn half outside the pie: the margin keeps it,
  // and the antialiased edge, inside the view.
  const int margin = static_cast<int>(std::ceil(settings.sliceSpace / 2)) + 2;
  chart()->setMargins(QMargins(margin, margin, margin, margin));
  chart()->setBackgroundBrush(settings.background);
  series_->setHoleSize(settings.holeSize);
  series_->setPieSize(1.0);
  applyRing();
  setData(slices_);
}

void PieChartView::applyRing() {
  hole_->clear();
  if (settings_.holeSize > 0) {
    hole_->setPieSize(settings_.holeSize);
    hole_->setHoleSize(0);
    auto* hole = hole_->append(QString(), 1);
    hole->setColor(settings_.holeColor);
    hole->setBorderColor(settings_.holeColor);
    hole->setLabelVisible(false);
  }
  ring_->clear();
  if (settings_.ringSize <= 0) return;
  ring_->setPieSize(settings_.ringSize);
  ring_->setHoleSize(0);
  auto* disc = ring_->append(QString(), 1);
  disc->setColor(settings_.ringColor);
  disc->setBorderColor(settings_.ringColor);
  disc->setLabelVisible(false);
}

void PieChartView::setData(const std::vector<Slice>& slices) {
  slices_ = slices;
  fillSlices();
}

void PieChartView::fillSlices() {
  series_->clear();
  for (const auto& slice : slices_) {
    auto* pie = series_->append(QString(), slice.value);
    pie->setColor(slice.color);
    pie->setLabelVisible(false);
    pie->setExploded(false);
    pie->setExplodeDistanceFactor(0);
    // The gap between slices is their outline in the background colour.
    pie->setBorderColor(settings_.sliceSpace > 0 ? settings_.background : slice.color);
    pie->setBorderWidth(settings_.sliceSpace > 0 ? static_cast<int>(settings_.sliceSpace) : 0);
  }
}

void PieChartView::setCenterText(const settings::StyledText& text) {
  centerText_ = text.text;
  centerFont_ = text.font;
  QPalette palette = center_->palette();
  palette.setColor(QPalette::WindowText, text.color);
  center_->setPalette(palette);
  fitCenterText();
}

double PieChartView::centerRoom() const {
  // The plot area is the view less the chart's margins (no title, no
  // legend); the chart lays itself out later, so it is worked out here.
  const QMargins margins = chart()->margins();
  const double plotWidth = width() - margins.left() - margins.right();
  const double plotHeight = height() - margins.top() - margins.bottom();
  const double pie = std::min(plotWidth, plotHeight) * series_->pieSize();
  const double inner = settings_.holeSize > 0 ? settings_.holeSize : settings_.ringSize > 0 ? settings_.ringSize : 0.6;
  // A text line across the middle of a circle: leave some air on each side.
  return std::max(0.0, pie * inner - 2);
}

void PieChartView::fitCenterText() {
  center_->setGeometry(rect());
  const int room = static_cast<int>(centerRoom());
  QFont font = centerFont_;
  const double smallest = std::min(7.0, font.pointSizeF());
  // Qt's own test of whether a text fits, so that shrinking and eliding agree.
  auto shown = [&] { return QFontMetrics(font).elidedText(centerText_, Qt::ElideRight, room); };
  while (font.pointSizeF() > smallest && shown() != centerText_)
    font.setPointSizeF(std::max(smallest, font.pointSizeF() - 0.5));
  center_->setFont(font);
  center_->setText(shown());
}

QString PieChartView::centerText() const { return centerText_; }
QFont PieChartView::centerFont() const { return centerFont_; }
QColor PieChartView::centerColor() const { return center_->palette().color(QPalette::WindowText); }

void PieChartView::animate(std::chrono::milliseconds duration) {
  ++animations_;
  buildUp_->stop();
  if (duration.count() <= 0) {
    series_->setPieEndAngle(360);
    return;
  }
  // The slices sweep out from the top; the chart's own series animations
  // are left off (they fail when slices are replaced while they run).
  buildUp_->setDuration(static_cast<int>(duration.count()));
  buildUp_->start();
}

void PieChartView::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  fitCenterText();
}

}  // namespace pages::status
