#pragma once
// The popover's disk graph: the disk picture with the main volume's
// capacity under it, one bar segment per kind of use in the volume's
// distribution with the free space last, and one legend entry per kind
// (each in the chosen language). The distribution is asked for on every
// paint; the first request starts the volume's sizing, whose results fill
// in later paints. Owned by the popover page; main thread only.
#include "metrics/volume_info.h"
#include "pages/status/graph_view.h"

namespace pages::status {

class DiskView : public GraphView {
  Q_OBJECT

 public:
  // `volume` defaults to the main volume (shared with the other status
  // pages); without one the graph shows an empty bar.
  explicit DiskView(QWidget* parent = nullptr, metrics::VolumeInfo::VolumePtr volume = nullptr);

  const metrics::VolumeInfo::VolumePtr& volumeInfo() const { return volumeInfo_; }
  static GraphColors colorsForFileType(metrics::FileTypeName fileTypeName);
  void drawDiskBarGraph(QPainter* painter);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  metrics::VolumeInfo::VolumePtr volumeInfo_;
};

}  // namespace pages::status
