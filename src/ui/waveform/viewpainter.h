// The waveform view's picture around the lanes, on the surface's lower layer: the lanes' background, the
// amplitude scale with each lane's zero line, and the time or sample ruler along the top. User-interface
// thread only.
#pragma once

#include "ui/waveform/viewframe.h"

namespace sonvale {

// The background and the scale of `frame.channels` lanes; sets frame.laneCenter.
void PaintLanesAndScale(TViewFrame& frame);
// The empty view's dotted grid (no document ready).
void PaintEmptyGrid(const TViewFrame& frame);
// The ruler: times (`time`) or frame numbers of the document's visible range.
void PaintRuler(const TViewFrame& frame, bool time);

}  // namespace sonvale
