// The waveform's point lists: per-column extremes from the overview or the samples, frames when zoomed in,
// and the reuse of columns across a scroll.
#include "ui/waveform/wavepoints.h"

#include <algorithm>
#include <cmath>

#include "engine/cache.h"
#include "engine/largefile.h"
#include "ui/waveform/rulersteps.h"

namespace sonvale {

namespace {

// The smallest stride that keeps a column at no more than 250 reads.
int64_t Stride(int64_t perColumn) {
  // For example, 1000 frames per column gives 1000 / 251 + 1 = 4, so blocks 0, 4, …, 996 are read,
  // 250 of them; a stride of 3 would read 334. Below 251 the stride is 1.
  return perColumn / 251 + 1;  // n div k <= 250 exactly when k > n / 251
}

}  // namespace

int SamplePointSize(double framesPerPixel) {
  // 0.25 frames per pixel is 4 pixels per frame. At 0.2 (5 px apart) the squares are 3 px, and at
  // 0.1 (10 px apart) they are 5 px.
  if (framesPerPixel <= 0.0 || framesPerPixel > 0.25) return 0;
  return framesPerPixel > 0.125 ? 3 : 5;
}

// Screen y grows downwards, so the scaled amplitude is subtracted from the lane centre. With
// pixelsPerUnit 45 and vZoom 2, value 0.5 lies 45 px above it.
int TWavePoints::Y(int channel, float value, const TWaveGeometry& geometry) const {
  return geometry.laneCenter[channel] -
         static_cast<int>(RoundEven(static_cast<double>(value) * geometry.pixelsPerUnit * geometry.vZoom));
}

// Both positions are truncated to whole columns before subtracting. With spp_ 0.5 and viewStart_
// 3, frame 4 gives 8 - 6 = 2.
int TWavePoints::X(int64_t s) const {
  return static_cast<int>(static_cast<int64_t>(static_cast<double>(s) / spp_) -
                          static_cast<int64_t>(static_cast<double>(viewStart_) / spp_));
}

int64_t TWavePoints::Update(const TLargeFile& store, const TFilter* overview, int channels, int64_t viewStart,
                            int64_t visibleLength, double samplesPerPixel, const TWaveGeometry& geometry) {
  // The view is stored first because ComputeColumns, ComputeFrames and X read it from these
  // members.
  spp_ = samplesPerPixel;
  viewStart_ = viewStart;
  visibleLength_ = visibleLength;
  const int width = geometry.drawWidth;
  // An empty view or lane empties both rows and the key, so the next real call recomputes every
  // column.
  if (visibleLength <= 0 || width <= 0) {
    for (auto& row : rows_) row.clear();
    Invalidate();
    return 0;
  }
  // At one frame per column or fewer, each visible frame becomes a point and all of them are
  // recomputed every call. The count returned is channel 0's points.
  if (samplesPerPixel <= 1.0) {
    ComputeFrames(store, channels, geometry);
    keySamplesPerPixel_ = samplesPerPixel;
    keyViewStart_ = viewStart;
    return static_cast<int64_t>(rows_[0].size());
  }

  // Zoomed out, column x keeps its maximum at index 2x and its minimum at 2x + 1. Reuse needs an
  // unchanged frames per column (Invalidate's -1 never matches) and rows already 2 × width long;
  // any other size is refilled.
  const size_t points = static_cast<size_t>(2 * width);
  bool reusable = keySamplesPerPixel_ == samplesPerPixel;
  for (int c = 0; c < channels; ++c) {
    if (rows_[c].size() != points) {
      rows_[c].assign(points, QPoint());
      reusable = false;
    }
  }
  // The scroll is measured in whole columns, truncated as in X. For example, spp 100, key start
  // 1000 and new start 1350 give 13 - 10 = 3 columns.
  const int64_t shift = static_cast<int64_t>(static_cast<double>(viewStart) / samplesPerPixel) -
                        static_cast<int64_t>(static_cast<double>(keyViewStart_) / samplesPerPixel);
  int from = 0;
  int to = width;
  // Only a shift smaller than the width keeps columns. Kept points move s columns and take their
  // new x. For s > 0 the copy runs left to right and for s < 0 right to left, so each source is
  // read before it is overwritten.
  if (reusable && std::llabs(shift) < width) {
    const int s = static_cast<int>(shift);
    for (int c = 0; c < channels; ++c) {
      std::vector<QPoint>& row = rows_[c];
      if (s > 0) {
        for (int x = 0; x < width - s; ++x) {
          row[2 * x] = QPoint(x, row[2 * (x + s)].y());
          row[2 * x + 1] = QPoint(x, row[2 * (x + s) + 1].y());
        }
      } else if (s < 0) {
        for (int x = width - 1; x >= -s; --x) {
          row[2 * x] = QPoint(x, row[2 * (x + s)].y());
          row[2 * x + 1] = QPoint(x, row[2 * (x + s) + 1].y());
        }
      }
    }
    // Only exposed columns are then computed. At width 500, s = 3 gives [497, 500), s = -3 gives
    // [0, 3), and s = 0 gives none, so Update returns 0.
    if (s > 0) {
      from = width - s;
    } else if (s < 0) {
      to = -s;
    } else {
      to = 0;
    }
  }
  if (from < to) ComputeColumns(store, overview, channels, from, to, geometry);
  keySamplesPerPixel_ = samplesPerPixel;
  keyViewStart_ = viewStart;
  return std::max(to - from, 0);
}

void TWavePoints::ComputeColumns(const TLargeFile& store, const TFilter* overview, int channels, int from,
                                 int to, const TWaveGeometry& geometry) {
  const double spp = spp_;
  const double start = static_cast<double>(viewStart_);
  // Block indices below are frame offsets divided by 1024. The overview is used only from 1024
  // frames per column up, and only when it has blocks.
  const bool useOverview = overview != nullptr && spp / 1024.0 >= 1.0 && overview->BlockCount() > 0;
  if (useOverview) {
    const Tindexdata& entries = overview->Entries();
    const int64_t lastBlock = overview->BlockCount() - 1;
    // k is the stride over blocks. At 10240 frames per column each column spans 10 blocks;
    // Stride(10) = 1, so every block is read.
    const int64_t k = Stride(static_cast<int64_t>(spp / 1024.0));
    for (int x = from; x < to; ++x) {
      // Column x reads blocks from first up to, not including, end, with end capped at lastBlock.
      // When the range is empty the starting values -999 and 999 go through Y unchanged.
      const int64_t first = static_cast<int64_t>((x * spp + start) / 1024.0);
      const int64_t end = std::min(static_cast<int64_t>(((x + 1) * spp + start) / 1024.0), lastBlock);
      for (int c = 0; c < channels; ++c) {
        float maximum = -999.0f;
        float minimum = 999.0f;
        const Tindextype* blocks = entries[static_cast<size_t>(c)].data();
        for (int64_t b = first; b < end; b += k) {
          maximum = std::max(maximum, blocks[b].max);
          minimum = std::min(minimum, blocks[b].min);
        }
        rows_[c][2 * x] = QPoint(x, Y(c, maximum, geometry));
        rows_[c][2 * x + 1] = QPoint(x, Y(c, minimum, geometry));
      }
    }
    return;
  }
  // A frame is channels × 4 bytes, so a stereo frame f starts at byte 8f.
  const int64_t frameBytes = static_cast<int64_t>(channels) * 4;
  const int64_t lastFrame = store.DataSize() / frameBytes - 1;
  const int64_t k = Stride(static_cast<int64_t>(spp));
  for (int x = from; x < to; ++x) {
    // Column x covers frames from viewStart_ + x·spp to viewStart_ + (x+1)·spp, both rounded, with
    // the end capped at lastFrame. For example, spp 4 and x 1 give offsets 4 to 8, and the count 3
    // passed below scans frames 4 to 7.
    const int64_t first = RoundEven(x * spp) + viewStart_;
    const int64_t end = std::min(RoundEven((x + 1) * spp) + viewStart_, lastFrame);
    // Two slots each are filled below only for two channels; a mono view uses index 0.
    float maxima[2] = {-999.0f, -999.0f};
    float minima[2] = {999.0f, 999.0f};
    // ScanPeaks includes the frame at offset count: stop one short so that columns share no frame.
    if (end > first) store.ScanPeaks(end - first - 1, k, maxima, minima, first * frameBytes);
    for (int c = 0; c < channels; ++c) {
      rows_[c][2 * x] = QPoint(x, Y(c, maxima[c], geometry));
      rows_[c][2 * x + 1] = QPoint(x, Y(c, minima[c], geometry));
    }
  }
}

// Zoomed in, each visible frame becomes one point at its own x. Each sample is read by getraw at
// byte s × frameBytes + 4c.
void TWavePoints::ComputeFrames(const TLargeFile& store, int channels, const TWaveGeometry& geometry) {
  const int64_t frameBytes = static_cast<int64_t>(channels) * 4;
  for (int c = 0; c < channels; ++c) {
    std::vector<QPoint>& row = rows_[c];
    // A single visible frame would make a one-point line, so it is drawn flat across the whole
    // lane width at that sample's level.
    if (visibleLength_ == 1) {
      const int y = Y(c, store.getraw(viewStart_ * frameBytes + c * 4), geometry);
      row.assign({QPoint(0, y), QPoint(geometry.drawWidth, y)});
      continue;
    }
    row.resize(static_cast<size_t>(visibleLength_));
    for (int64_t i = 0; i < visibleLength_; ++i) {
      const int64_t s = viewStart_ + i;
      row[static_cast<size_t>(i)] = QPoint(X(s), Y(c, store.getraw(s * frameBytes + c * 4), geometry));
    }
  }
}

}  // namespace sonvale
