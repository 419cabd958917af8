#pragma once
// The memory gauge's waves: the level the liquid stands at, the colour band
// it falls in and the outline of each wave, in the gauge's bottom-left
// coordinates. Plain functions, no Qt; any thread.
#include <optional>
#include <utility>
#include <vector>

namespace pages::status {

// Percent of the installed memory in use (active, compressed and inactive
// count as used) less 10, taken as points above the bottom edge. Nothing
// when the total is 0 or the figures are not numbers: the gauge keeps the
// level it had.
std::optional<double> waveLevel(double active, double compressed, double inactive, double total);

// Below 20: the calm green-grey of both waves; below 75: each wave its own
// colour; from 75: red.
enum class WaveBand { Low, Normal, High };
WaveBand waveBand(double level);

using WavePoint = std::pair<double, double>;

// The closed outline of one wave: start at (0, A·sin(2π·offset/startWidth)),
// the sine line every point from x = 0.000001 while below waveWidth, then
// down the right edge, along the bottom and back to the start. Single
// precision inside the sine, as the drift speeds were tuned with.
std::vector<WavePoint> wavePath(double offset, double waveWidth, double startWidth, double level,
                                double volatility);

}  // namespace pages::status
