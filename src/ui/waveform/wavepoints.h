// TWavePoints: the point lists of the waveform picture and their cache key.
//
// Zoomed out (more than one frame per column) each column holds two points per channel, its maximum and its
// minimum, read from the overview from 1024 frames per column up and from the samples below. Zoomed in, each
// visible frame is one point. The key (frames per column, first visible frame) lets a scroll at unchanged
// zoom shift the columns it keeps and recompute only those it exposes. User-interface thread only; reads the
// store and the overview it is given, which must stay unchanged during the call.
#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

namespace sonvale {

class TLargeFile;
class TFilter;

// From 4 pixels per frame on, each sample is drawn as a point on the waveform's line: a filled square of the
// returned side, 3 pixels below 8 pixels per frame and 5 from there, so that some line always shows between
// two points. 0 (no points) when the frames lie closer together.
int SamplePointSize(double framesPerPixel);

struct TWaveGeometry {
  int drawWidth = 0;
  int laneCenter[2] = {0, 0};
  double pixelsPerUnit = 0.0;  // pixels from a lane's centre to amplitude 1.0 at zoom 1
  double vZoom = 1.0;
};

class TWavePoints {
 public:
  // Marks the lists stale: the next Update recomputes every column.
  void Invalidate() { keySamplesPerPixel_ = -1.0; }
  // Brings the lists up to date for the view [viewStart, viewStart + visibleLength) at `samplesPerPixel`.
  // Returns the number of columns (zoomed out) or points (zoomed in) computed afresh.
  int64_t Update(const TLargeFile& store, const TFilter* overview, int channels, int64_t viewStart,
                 int64_t visibleLength, double samplesPerPixel, const TWaveGeometry& geometry);
  const std::vector<QPoint>& Row(int channel) const { return rows_[channel]; }
  const std::vector<QPoint>* Rows() const { return rows_; }

 private:
  void ComputeColumns(const TLargeFile& store, const TFilter* overview, int channels, int from, int to,
                      const TWaveGeometry& geometry);
  void ComputeFrames(const TLargeFile& store, int channels, const TWaveGeometry& geometry);
  int Y(int channel, float value, const TWaveGeometry& geometry) const;
  // x of frame s, as the view's SampleToPixel computes it.
  int X(int64_t s) const;

  std::vector<QPoint> rows_[2];
  double keySamplesPerPixel_ = -1.0;
  int64_t keyViewStart_ = 0;
  // The view being computed.
  double spp_ = 1.0;
  int64_t viewStart_ = 0;
  int64_t visibleLength_ = 0;
};

}  // namespace sonvale
