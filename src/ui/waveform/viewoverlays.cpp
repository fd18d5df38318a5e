// The selection band and the cursor line.
#include "ui/waveform/viewoverlays.h"

#include <QRect>

namespace sonvale {

void TSelectionBand::DrawBand(const TViewFrame& frame) const {
  if (!frame.geometry.hasSelection) return;
  const auto band = frame.geometry.SelectionColumns(frame.drawWidth);
  if (!band) return;
  frame.backend.FillSelection(
      QRect(band->left, frame.rulerHeight, band->right - band->left, frame.drawHeight),
      frame.Color(frame.colors.selectioncolor));
}

bool TCursorLine::LineColumn(const TViewFrame& frame, int& x) const {
  if (!frame.geometry.CursorInside()) return false;
  x = frame.geometry.FrameToPixel(frame.geometry.cursorPos);
  return true;
}

}  // namespace sonvale
