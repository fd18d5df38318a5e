// TWaveformLane: one polyline per channel, with the sample points marked when zoomed in far enough.
#include "ui/waveform/waveformlane.h"

#include "engine/wavfile.h"

namespace sonvale {

// Returns 0 without drawing when the view is empty, the lane has no width or no ready document is
// given. Otherwise it returns what TWavePoints::Update computed afresh: columns when zoomed out,
// points when zoomed in.
int64_t TWaveformLane::Draw(const TViewFrame& frame) {
  const TViewGeometry& view = frame.geometry;
  if (view.visibleLength <= 0 || frame.drawWidth <= 0 || frame.document == nullptr) return 0;
  TWaveGeometry geometry;
  geometry.drawWidth = frame.drawWidth;
  geometry.laneCenter[0] = frame.laneCenter[0];
  geometry.laneCenter[1] = frame.laneCenter[1];
  // Each channel gets half of its share of the height, less 10%. For example, drawHeight 200 with
  // 2 channels gives 200 / 4 × 0.9 = 45 pixels from a lane's centre to amplitude 1.0.
  geometry.pixelsPerUnit = static_cast<double>(frame.drawHeight) / (2.0 * frame.channels) * 0.9;
  geometry.vZoom = view.vZoom;
  const int64_t recomputed =
      points_.Update(*frame.document->Store(), frame.document->Overview(), frame.channels, view.viewStart,
                     view.visibleLength, view.framesPerPixel, geometry);
  // The backend gets the mask, both colours and the rows. The square side is 0, meaning no
  // squares, until frames lie at least 4 pixels apart.
  frame.backend.DrawPolylines(frame.channels, frame.channelMask, frame.Color(kUnselectedWaveColor),
                              frame.Color(frame.colors.wavecolor), SamplePointSize(view.framesPerPixel),
                              points_.Rows());
  return recomputed;
}

}  // namespace sonvale
