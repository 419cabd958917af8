#pragma once
// The popover's memory graph: the memory picture with the installed memory
// as caption, a five-part bar (wired, active, inactive, compressed, free,
// each its share of the installed memory) and a legend of amounts. The
// figures are read on every paint; the installed memory once, when the view
// is made (reading it parses the processor list too). Owned by the popover
// page; main thread only.
#include <functional>

#include "metrics/system_info.h"
#include "pages/status/graph_view.h"

namespace pages::status {

class MemoryView : public GraphView {
  Q_OBJECT

 public:
  using UsageReader = std::function<metrics::System::MemoryUsage()>;

  // `usage` defaults to the machine's; `physicalMemory` below 0 reads it.
  explicit MemoryView(QWidget* parent = nullptr, UsageReader usage = {}, double physicalMemory = -1);

  double physicalMemory() const { return physicalMemory_; }
  static GraphColors colorsForMemory(const QString& type);
  // Draws the whole graph; a null painter only walks the clip.
  void drawMemoryBarGraph(QPainter* painter);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  UsageReader usage_;
  double physicalMemory_;
};

}  // namespace pages::status
