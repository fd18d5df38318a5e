// The overlay items the waveform view shows today: the selection's band and the cursor line, which is also
// the play position while the cursor follows playback. User-interface thread only.
#pragma once

#include "ui/waveform/viewframe.h"

namespace sonvale {

class TSelectionBand : public TOverlayItem {
 public:
  void DrawBand(const TViewFrame& frame) const override;
};

class TCursorLine : public TOverlayItem {
 public:
  // Shown strictly inside the view only.
  bool LineColumn(const TViewFrame& frame, int& x) const override;
};

}  // namespace sonvale
