// TViewFrame: what every part that draws one picture of the waveform view reads — the drawing surface, the
// view's geometry, the colours and the layout of the lanes. Made afresh for each picture; the parts keep
// nothing of it. User-interface thread only.
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

#include "engine/viewgeometry.h"
#include "ui/settings/viewcolors.h"
#include "ui/waveform/gbackend.h"

namespace sonvale {

class Twavefile;

struct TViewFrame {
  TGBackend& backend;
  const TViewGeometry& geometry;
  const TViewColors& colors;
  const QPalette& palette;
  // The document shown; null or not ready when there is nothing to show.
  const Twavefile* document = nullptr;
  int width = 0;  // the whole view
  int height = 0;
  int rulerHeight = 0;  // the ruler along the top
  int drawWidth = 0;    // the lanes: right of x = 0, left of the scale, below the ruler
  int drawHeight = 0;
  int channels = 2;
  uint16_t channelMask = 0xFFFF;
  int laneCenter[2] = {0, 0};  // each lane's centre line, from the top

  QColor Color(uint32_t value) const { return ResolveColor(value, palette); }
};

// What a lane shows (today the waveform; a spectrogram next): drawn onto the surface's lower layer, below
// the overlay items, only when the whole picture is redrawn.
class TLaneRenderer {
 public:
  virtual ~TLaneRenderer() = default;
  // Draws every lane; returns how many columns or points were computed afresh rather than reused.
  virtual int64_t Draw(const TViewFrame& frame) = 0;
  // Forgets what was kept from earlier pictures (the zoom, the content or the document changed).
  virtual void Invalidate() = 0;
};

// An item drawn over the lanes: a band blended in (the selection, later regions) whenever the band layer is
// rebuilt, or a vertical line (the cursor, later markers) that moves by restoring its old column, so that
// moving an item never redraws the lanes.
class TOverlayItem {
 public:
  virtual ~TOverlayItem() = default;
  // Blends the item's band onto the band layer (nothing for a line).
  virtual void DrawBand(const TViewFrame& /*frame*/) const {}
  // Whether the item is a line, where it is (false when not shown) and its colour.
  virtual bool LineColumn(const TViewFrame& /*frame*/, int& /*x*/) const { return false; }
  virtual QColor LineColor(const TViewFrame& frame) const { return frame.Color(frame.colors.cursorcolor); }
};

}  // namespace sonvale
