#pragma once
// A ring chart over Qt Charts, with the settings the overview fixes on it
// kept where a test can read them back: the slices' values and colours, the
// hole's colour and size, a translucent ring around the hole (a second
// series), the spacing between slices (each slice outlined in the
// background colour), the centre text (a label over the chart), the legend
// and the slice labels off. The ring and the hole are series drawn over the
// slices: the ring translucent, the hole opaque. setData() replaces the slices without an
// animation; animate() plays the build-up once. Owned by its page through
// Qt's parent; main thread only.
#include <chrono>
#include <string>
#include <vector>

#include <QChartView>
#include <QColor>

#include "settings/widgets/ui_util.h"

class QLabel;
class QPieSeries;
class QVariantAnimation;

namespace pages::status {

struct PieSettings {
  double holeSize = 0.65;     // of the chart's radius
  QColor holeColor = Qt::white;
  double ringSize = 0;        // the translucent ring's outer edge; 0: none
  QColor ringColor;
  double sliceSpace = 0;      // points between slices
  QColor background = Qt::white;
  bool operator==(const PieSettings&) const = default;
};

class PieChartView : public QChartView {
  Q_OBJECT

 public:
  struct Slice {
    double value = 0;
    QColor color;
    std::string name;  // the row it stands for; slices show no labels
    bool operator==(const Slice&) const = default;
  };

  explicit PieChartView(QWidget* parent = nullptr);

  void setSettings(const PieSettings& settings);
  // Replaces every slice; no animation.
  void setData(const std::vector<Slice>& slices);
  void clearData() { setData({}); }
  void setCenterText(const settings::StyledText& text);
  // The build-up from nothing, over `duration` (none when 0).
  void animate(std::chrono::milliseconds duration);

  const PieSettings& settings() const { return settings_; }
  const std::vector<Slice>& slices() const { return slices_; }
  // The text and font as given; the label shows them shrunk (and at last
  // elided) to fit the hole.
  QString centerText() const;
  QFont centerFont() const;
  QLabel* centerLabel() const { return center_; }
  QColor centerColor() const;
  int animationCount() const { return animations_; }
  bool hasData() const { return !slices_.empty(); }
  QPieSeries* series() const { return series_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyRing();
  // The width a centre text line may take: the hole, or the ring's disc.
  double centerRoom() const;
  void fitCenterText();
  void fillSlices();

  QPieSeries* series_;
  QPieSeries* ring_;
  QPieSeries* hole_;
  QLabel* center_;
  QVariantAnimation* buildUp_;
  PieSettings settings_;
  QString centerText_;
  QFont centerFont_;
  std::vector<Slice> slices_;
  int animations_ = 0;
};

}  // namespace pages::status
