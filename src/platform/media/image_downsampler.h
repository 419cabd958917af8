#pragma once
// GreyDownsampler squeezes a picture of any size into a small grey bitmap
// while the picture is decoded, one row at a time, so that memory stays a few
// kilobytes however large the picture is. Each target cell is the box-filtered
// (area-weighted) average of the source pixels it covers; the aspect ratio is
// not kept, and a picture smaller than the target is stretched.
//
// A decoder owns one per picture: reset() it once the picture's size is
// known, feed every source pixel exactly once, then ask for grey().
#include <cstdint>
#include <vector>

namespace platform {

class GreyDownsampler {
 public:
  GreyDownsampler() = default;
  void reset(int sourceWidth, int sourceHeight, int width, int height);

  // Adds `count` pixels of source row y, found at source columns x0,
  // x0 + step, ... (interlaced pictures deliver a row in several passes).
  // channels is 3 (RGB) or 4 (RGBA, straight alpha; premultiplied here, so
  // transparent areas count as black).
  void addRow(int y, const uint8_t* pixels, int count, int channels, int x0 = 0, int step = 1);

  // Row-major, top row first: trunc(0.3 R) + trunc(0.59 G) + trunc(0.11 B)
  // of each cell's average colour, rounded to 8 bits.
  std::vector<uint8_t> grey() const;

 private:
  struct Span {
    int cell;
    double weight;
  };
  // The target cells a source interval [i, i + 1) overlaps, with the overlap.
  static void spansOf(int index, int sourceLength, int length, std::vector<Span>& out);

  // Where a source column goes when the picture is at least as wide as the
  // target: at most two neighbouring cells (weight of the second may be 0).
  struct ColumnSplit {
    int cell;
    float first;
    float second;
  };

  int sourceWidth_ = 0, sourceHeight_ = 0, width_ = 0, height_ = 0;
  std::vector<ColumnSplit> columnSplits_;  // empty when the picture is stretched
  std::vector<uint32_t> columnStart_;      // index into columnSpans_, one more than columns
  std::vector<Span> columnSpans_;
  std::vector<float> rowSums_;  // (width_ + 1) * 3, one source row spread horizontally
  std::vector<float> rowWeights_;
  std::vector<double> cellSums_;  // width_ * height_ * 3
  std::vector<double> cellWeights_;
  std::vector<Span> rowSpans_;
};

}  // namespace platform
