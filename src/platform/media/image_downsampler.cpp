/*
 * Shrinks or enlarges a picture to a small grey grid by area averaging, one source row at a time.
 * reset comes first: it sizes the sums and works out which target columns each source column
 * overlaps. addRow then folds a row into per-column sums and spreads these over the target rows it
 * overlaps, and grey divides by the weight gathered. Only weighted sums are kept, so rows may come
 * in any order or as sparse interlace passes.
 */
#include "platform/media/image_downsampler.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Lists the target cells that one source unit overlaps, weighted by the overlap in target units.
// With 3 units on 2 cells the scale is 2/3: unit 1 covers 0.667 to 1.333 and gives cells 0 and 1 a
// weight of 0.333 each.
void GreyDownsampler::spansOf(int index, int sourceLength, int length, std::vector<Span>& out) {
  out.clear();
  // Source interval [index, index + 1) in target units.
  const double scale = static_cast<double>(length) / sourceLength;
  const double begin = index * scale;
  const double end = (index + 1) * scale;
  const int first = std::clamp(static_cast<int>(std::floor(begin)), 0, length - 1);
  // ceil(end) - 1 leaves out a cell that merely begins at end, and the clamp keeps rounding from
  // naming a cell past the last.
  const int last = std::clamp(static_cast<int>(std::ceil(end)) - 1, first, length - 1);
  for (int cell = first; cell <= last; ++cell) {
    double overlap = std::min(end, cell + 1.0) - std::max(begin, static_cast<double>(cell));
    if (overlap > 0) out.push_back({cell, overlap});
  }
}

void GreyDownsampler::reset(int sourceWidth, int sourceHeight, int width, int height) {
  // Lengths below 1 are raised to 1, which keeps the division and the clamps in spansOf valid.
  sourceWidth_ = std::max(sourceWidth, 1);
  sourceHeight_ = std::max(sourceHeight, 1);
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);

  columnSplits_.clear();
  // The spans of column x run from columnStart_[x] up to columnStart_[x + 1], hence one entry more
  // than there are columns. For 3 columns on 2 cells the entries are 0, 1, 3, 4.
  columnStart_.assign(1, 0);
  columnSpans_.clear();
  std::vector<Span> spans;
  for (int x = 0; x < sourceWidth_; ++x) {
    spansOf(x, sourceWidth_, width_, spans);
    columnSpans_.insert(columnSpans_.end(), spans.begin(), spans.end());
    columnStart_.push_back(static_cast<uint32_t>(columnSpans_.size()));
  }
  // When the width is enlarged columnSplits_ stays empty, which is how addRow knows to take its
  // general loop.
  if (sourceWidth_ >= width_) {
    // A source column is at most one cell wide, so it touches two cells at most.
    columnSplits_.reserve(static_cast<size_t>(sourceWidth_));
    for (int x = 0; x < sourceWidth_; ++x) {
      const Span* first = &columnSpans_[columnStart_[x]];
      const bool two = columnStart_[x + 1] - columnStart_[x] > 1;
      columnSplits_.push_back({first->cell, static_cast<float>(first->weight),
                               two ? static_cast<float>(first[1].weight) : 0.0f});
    }
  }
  // One spare cell: the second share of the last column lands there, at 0.
  rowSums_.assign(static_cast<size_t>(width_ + 1) * 3, 0.0f);
  rowWeights_.assign(static_cast<size_t>(width_ + 1), 0.0f);
  cellSums_.assign(static_cast<size_t>(width_) * height_ * 3, 0.0);
  cellWeights_.assign(static_cast<size_t>(width_) * height_, 0.0);
}

void GreyDownsampler::addRow(int y, const uint8_t* pixels, int count, int channels, int x0, int step) {
  if (y < 0 || y >= sourceHeight_ || count <= 0) return;
  std::fill(rowSums_.begin(), rowSums_.end(), 0.0f);
  std::fill(rowWeights_.begin(), rowWeights_.end(), 0.0f);
  // Keeps only pixels that land inside the picture: width 20, x0 4 and step 8 give 23 / 8 = 2, for
  // columns 4 and 12.
  count = std::min(count, (sourceWidth_ - x0 + step - 1) / step);
  auto premultiplied = [channels](const uint8_t* p, float& r, float& g, float& b) {
    r = p[0], g = p[1], b = p[2];
    if (channels == 4) {
      // Colour is scaled by alpha but the weight is not, so a fully transparent pixel counts as
      // black.
      const float alpha = p[3] * (1.0f / 255.0f);
      r *= alpha, g *= alpha, b *= alpha;
    }
  };

  if (!columnSplits_.empty()) {
    // Neighbouring columns mostly feed the same cell: sum them in registers
    // and write a cell out when the row moves on to the next one.
    int current = -1;
    float a[4] = {0, 0, 0, 0}, next[4] = {0, 0, 0, 0};  // r, g, b, weight
    auto flush = [&] {
      if (current < 0) return;
      float* sum = &rowSums_[static_cast<size_t>(current) * 3];
      // sum[3 + c] belongs to the following cell; adding rather than assigning lets that cell's
      // own columns join in at a later flush.
      for (int c = 0; c < 3; ++c) sum[c] += a[c], sum[3 + c] += next[c];
      rowWeights_[current] += a[3];
      rowWeights_[current + 1] += next[3];
    };
    for (int i = 0; i < count; ++i) {
      const ColumnSplit& split = columnSplits_[x0 + i * step];
      if (split.cell != current) {
        flush();
        current = split.cell;
        std::fill(a, a + 4, 0.0f);
        std::fill(next, next + 4, 0.0f);
      }
      float r, g, b;
      premultiplied(pixels + static_cast<size_t>(i) * channels, r, g, b);
      a[0] += r * split.first, a[1] += g * split.first, a[2] += b * split.first, a[3] += split.first;
      next[0] += r * split.second, next[1] += g * split.second, next[2] += b * split.second;
      next[3] += split.second;
    }
    // The last cell of the row is still held in a and next.
    flush();
  } else {
    // An enlarged column can cover many cells, so its whole span list is walked.
    for (int i = 0; i < count; ++i) {
      const int x = x0 + i * step;
      float r, g, b;
      premultiplied(pixels + static_cast<size_t>(i) * channels, r, g, b);
      for (uint32_t s = columnStart_[x]; s < columnStart_[x + 1]; ++s) {
        const Span& span = columnSpans_[s];
        const float weight = static_cast<float>(span.weight);
        float* sum = &rowSums_[static_cast<size_t>(span.cell) * 3];
        sum[0] += r * weight, sum[1] += g * weight, sum[2] += b * weight;
        rowWeights_[span.cell] += weight;
      }
    }
  }
  spansOf(y, sourceHeight_, height_, rowSpans_);
  // A pixel's final weight is its overlap across times its overlap down: 0.5 and 0.25 give 0.125.
  for (const Span& row : rowSpans_) {
    for (int cx = 0; cx < width_; ++cx) {
      const size_t cell = static_cast<size_t>(row.cell) * width_ + cx;
      for (int c = 0; c < 3; ++c) cellSums_[cell * 3 + c] += rowSums_[static_cast<size_t>(cx) * 3 + c] * row.weight;
      cellWeights_[cell] += rowWeights_[cx] * row.weight;
    }
  }
}

std::vector<uint8_t> GreyDownsampler::grey() const {
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_, 0);
  for (size_t cell = 0; cell < out.size(); ++cell) {
    const double weight = cellWeights_[cell];
    if (weight <= 0) continue;  // never covered (a pass that was cut short): black
    auto channel = [&](int c) {
      return std::clamp(std::lround(cellSums_[cell * 3 + c] / weight), 0L, 255L);
    };
    const double r = static_cast<double>(channel(0));
    const double g = static_cast<double>(channel(1));
    const double b = static_cast<double>(channel(2));
    // Each share is cut to a whole number before adding, so white gives 76 + 150 + 28 = 254.
    // Rounding the sum instead would change the grey values.
    out[cell] = static_cast<uint8_t>(std::trunc(r * 0.3) + std::trunc(g * 0.59) + std::trunc(b * 0.11));
  }
  return out;
}

}  // namespace platform
