// The selection band, the marker lines and the cursor line.
#include "ui/waveform/viewoverlays.h"

#include <QRect>

#include "engine/wavfile.h"
#include "ui/waveform/markerbarlayout.h"

namespace sonvale {

void TSelectionBand::DrawBand(const TViewFrame& frame) const {
  if (!frame.geometry.hasSelection) return;
  const auto band = frame.geometry.SelectionColumns(frame.drawWidth);
  if (!band) return;
  frame.backend.FillSelection(
      QRect(band->left, frame.rulerHeight, band->right - band->left, frame.drawHeight),
      frame.Color(frame.colors.selectioncolor));
}

void TMarkerLines::DrawBand(const TViewFrame& frame) const {
  if (frame.document == nullptr) return;
  for (const TMarkerLine& line : MarkerLines(frame.document->Markers(), frame.geometry, frame.drawWidth)) {
    const QRect column(line.x, frame.rulerHeight, 1, frame.drawHeight);
    const QColor colour = frame.Color(line.region ? kRegionColor : kMarkerColor);
    // Twice: one blend leaves a thin line too faint over a busy waveform; two still let the signal through.
    frame.backend.FillSelection(column, colour);
    frame.backend.FillSelection(column, colour);
  }
}

bool TCursorLine::LineColumn(const TViewFrame& frame, int& x) const {
  if (!frame.geometry.CursorInside()) return false;
  x = frame.geometry.FrameToPixel(frame.geometry.cursorPos);
  return true;
}

}  // namespace sonvale
