// The overlay items the waveform view shows today: the selection's band, the document's markers and region
// edges as thin lines, and the cursor line, which is also the play position while the cursor follows
// playback. User-interface thread only.
#pragma once

#include <cstdint>

#include "ui/waveform/viewframe.h"

namespace sonvale {

class TSelectionBand : public TOverlayItem {
 public:
  void DrawBand(const TViewFrame& frame) const override;
};

// The colours of markers (points) and regions, over the lanes and on the marker bar: strong middle tones
// that stand out from the lanes' colours and read on a light or a dark window alike.
inline constexpr uint32_t kMarkerColor = 0x00008CFF;  // orange
inline constexpr uint32_t kRegionColor = 0x0050C832;  // green

// A line of one column for each marker and region edge in view, blended into the band layer so that the
// cursor's moves restore it with the rest of the picture.
class TMarkerLines : public TOverlayItem {
 public:
  void DrawBand(const TViewFrame& frame) const override;
};

class TCursorLine : public TOverlayItem {
 public:
  // Shown strictly inside the view only.
  bool LineColumn(const TViewFrame& frame, int& x) const override;
};

}  // namespace sonvale
