#include "pages/status/wave_shape.h"

#include <cmath>
#include <numbers>

namespace pages::status {

std::optional<double> waveLevel(double active, double compressed, double inactive, double total) {
  if (!std::isfinite(total) || total <= 0) return std::nullopt;
  const double level = (active + compressed + inactive) / total * 100.0 - 10.0;
  if (!std::isfinite(level)) return std::nullopt;
  return level;
}

WaveBand waveBand(double level) {
  if (level < 20) return WaveBand::Low;
  if (level < 75) return WaveBand::Normal;
  return WaveBand::High;
}

std::vector<WavePoint> wavePath(double offset, double waveWidth, double startWidth, double level, double volatility) {
  std::vector<WavePoint> points;
  if (!std::isfinite(waveWidth) || waveWidth <= 0) return points;
  const double start = startWidth > 0 ? volatility * std::sin(offset * std::numbers::pi * 2 / startWidth) : 0.0;
  points.reserve(static_cast<size_t>(waveWidth) + 6);
  points.emplace_back(0.0, start);
  const float k = static_cast<float>(300.0 / waveWidth);
  const float phase = static_cast<float>(offset * std::numbers::pi / 270.0);
  const float height = static_cast<float>(level);
  double lastY = 0;
  for (double x = 0.000001; x < waveWidth; x += 1.0) {
    const float angle = static_cast<float>(x * std::numbers::pi / 180.0);
    lastY = static_cast<double>(20.0f * std::sin(k * angle - phase) + height);
    points.emplace_back(x, lastY);
  }
  points.emplace_back(waveWidth, lastY);
  points.emplace_back(waveWidth, 0.0);
  points.emplace_back(0.0, 0.0);
  points.emplace_back(0.0, start);
  return points;
}

}  // namespace pages::status
