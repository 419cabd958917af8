#pragma once
// ScanAnimationView is the ring an overview page shows in place of its
// module's picture while the module scans: a circular stroke that grows to a
// full circle and shrinks back (two seconds each way) while the whole ring
// turns once a second. The view paints the ring itself; no layers.
//
// loading() adds a ring (a second call adds another on top, as the rings of
// repeated calls pile up until reset()); reset() removes them all. The ring
// moves only while the view is shown: hidden, it keeps its rings and stops
// its timer, so a page in the other half of the split costs nothing. A view
// given less room than the ring asks for draws it smaller, never cut.
// Durations are set per view (tests use zero: a still, full ring). Owned by
// its page's widget tree; GUI thread only.
#include <chrono>
#include <vector>

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace pages {

class ScanAnimationView : public QWidget {
  Q_OBJECT

 public:
  explicit ScanAnimationView(QWidget* parent = nullptr);

  QColor loadColor = QColor(255, 149, 0);  // the desktop's orange
  int lineWidth = 10;
  int radius = 68;

  void loading();
  void reset();

  int ringCount() const { return static_cast<int>(rings_.size()); }
  bool isAnimating() const { return timer_.isActive(); }
  // The colour the rings are stroked in: the theme's "module_header_font"
  // colour in the Ostrana edition, loadColor otherwise.
  QColor strokeColor() const;

  // Grow (or shrink) time and turn time; zero for either stops that motion.
  void setDurations(std::chrono::milliseconds stroke, std::chrono::milliseconds turn);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The radius drawn in a view of `size`: `radius`, or less so that the
  // stroke stays inside the view; never below 0.
  static int fittedRadius(QSize size, int radius, int lineWidth);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void updateTimer();

  std::vector<qint64> rings_;  // start of each ring, in clock milliseconds
  QElapsedTimer clock_;
  QTimer timer_;
  std::chrono::milliseconds stroke_{2000};
  std::chrono::milliseconds turn_{1000};
};

}  // namespace pages
