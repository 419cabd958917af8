#pragma once
// The popover's processor graph: the processor picture with
// "<processors> Cores" under it, a four-part bar (system, user, idle, nice
// shares) and a legend of percentages. The view keeps one sampler, so each
// paint shows the shares since the paint before (live figures, not the
// averages since boot); a paint that comes before the next processor tick
// (two paints in one tick) keeps the shares shown last rather than an empty
// bar. The processor count is read once, when the view is
// made. Owned by the popover page; main thread only.
#include <functional>
#include <string>

#include "metrics/system_info.h"
#include "pages/status/graph_view.h"

namespace pages::status {

class CPUView : public GraphView {
  Q_OBJECT

 public:
  using UsageReader = std::function<metrics::System::CPUUsage()>;

  // `usage` defaults to the view's own sampler of the machine.
  explicit CPUView(QWidget* parent = nullptr, UsageReader usage = {});

  const metrics::System::PowerLimit& cpuThermalStatus() const { return cpuThermalStatus_; }
  const std::string& cores() const { return cores_; }

  static GraphColors colorsForCPU(const QString& type);
  // Draws the whole graph; a null painter only samples and walks the clip.
  void drawCPUBarGraph(QPainter* painter);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  metrics::System::PowerLimit cpuThermalStatus_;
  std::string cores_;
  metrics::System sampler_;
  UsageReader usage_;
  metrics::System::CPUUsage shown_;
};

}  // namespace pages::status
