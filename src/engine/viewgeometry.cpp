// TViewGeometry: the view's conversions, zooms and scrolling as arithmetic over one value.
#include "engine/viewgeometry.h"

#include <algorithm>
#include <cmath>

namespace sonvale {

// std::nearbyint uses the current rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2, 3.5 gives 4.
int64_t RoundEven(double value) {
  return static_cast<int64_t>(std::nearbyint(value));
}

// With x 3 and 2.5 frames per pixel, 7.5 rounds to 8 and viewStart is added.
int64_t TViewGeometry::PixelToFrame(int x) const {
  return RoundEven(x * framesPerPixel) + viewStart;
}

// frame and viewStart are each divided and truncated separately before subtracting, so frames
// inside one pixel column map to the same x.
int TViewGeometry::FrameToPixel(int64_t frame) const {
  return static_cast<int>(static_cast<int64_t>(static_cast<double>(frame) / framesPerPixel) -
                          static_cast<int64_t>(static_cast<double>(viewStart) / framesPerPixel));
}

// Spreads visibleLength-1 frames over drawWidth pixels; a zero width or a visible length of 1 or
// less falls back to kMinFramesPerPixel, keeping every later division by framesPerPixel away from
// zero.
void TViewGeometry::FitWidth(int drawWidth) {
  framesPerPixel = drawWidth > 0 ? static_cast<double>(visibleLength - 1) / drawWidth : 0.0;
  if (framesPerPixel <= 0.0) framesPerPixel = kMinFramesPerPixel;
}

// The selection shows when either end lies in the view or it spans the whole view; an end outside
// the view clamps to column 0 or drawWidth.
std::optional<TViewGeometry::TColumns> TViewGeometry::SelectionColumns(int drawWidth) const {
  if (visibleLength <= 0) return std::nullopt;
  const bool touches = (selStart >= viewStart && selStart <= viewEnd) ||
                       (selEnd >= viewStart && selEnd <= viewEnd) ||
                       (selStart < viewStart && selEnd > viewEnd);
  if (!touches) return std::nullopt;
  return TColumns{selStart > viewStart ? FrameToPixel(selStart) : 0,
                  selEnd < viewEnd ? FrameToPixel(selEnd) : drawWidth};
}

int64_t TViewGeometry::ColumnStep() const {
  const int64_t step = RoundEven(framesPerPixel);
  return step == 0 ? 1 : step;
}

// The old scale is truncated first: 3.7 gives 18 frames, while 0.5 gives 0 and so falls to the
// floor of 1.
int64_t TViewGeometry::ScrollStep(double oldFramesPerPixel) {
  return std::max<int64_t>(static_cast<int64_t>(oldFramesPerPixel) * 6, 1);
}

// Out-of-range ends are pulled into [0, length-1], and crossed ends show the whole file; with
// length 0 visibleLength stays 0. Returns true only when the cursor had to be reset to 0.
bool TViewGeometry::Normalise(int64_t length) {
  if (viewStart >= length || viewStart < 0) viewStart = 0;
  if (viewEnd < 0 || viewEnd >= length) viewEnd = length - 1;
  visibleLength = viewEnd - viewStart + 1;
  if (visibleLength <= 0 && length > 0) {
    viewStart = 0;
    viewEnd = length - 1;
    visibleLength = length;
  }
  if (visibleLength < 0) visibleLength = 0;
  if (cursorPos >= length && cursorPos != 0) {
    cursorPos = 0;
    return true;
  }
  return false;
}

// Centres the window on cursorPos, clamped to the file: length 100, visibleLength 20 and cursor 95
// give 95+10 > 100, so the view becomes 80..99.
void TViewGeometry::Recentre(int64_t length) {
  visibleLength = std::min(visibleLength, length);
  const int64_t half = visibleLength / 2;
  if (half > cursorPos) {
    viewStart = 0;
    viewEnd = visibleLength - 1;
  } else if (cursorPos + half > length) {
    viewStart = length - visibleLength;
    viewEnd = length - 1;
  } else {
    viewStart = cursorPos - half;
    viewEnd = viewStart + visibleLength - 1;
  }
}

// A zoom that would leave fewer than kMinZoomFrames visible is refused and the view is left
// unchanged.
bool TViewGeometry::ZoomIn(int64_t length) {
  const int64_t n = RoundEven(static_cast<double>(visibleLength) / kZoomStep);
  if (n < kMinZoomFrames) return false;
  visibleLength = n;
  Recentre(length);
  return true;
}

// Refused when the whole file already shows; a zero width is first set to 1 so that multiplying
// can grow it, and Recentre caps the result at length.
bool TViewGeometry::ZoomOut(int64_t length) {
  if (visibleLength >= length) return false;
  if (visibleLength == 0) visibleLength = 1;
  visibleLength = RoundEven(static_cast<double>(visibleLength) * kZoomStep);
  Recentre(length);
  return true;
}

void TViewGeometry::ZoomOneToOne(int64_t length, int drawWidth) {
  visibleLength = drawWidth;
  Recentre(length);
}

void TViewGeometry::ZoomFull(int64_t length) {
  viewStart = 0;
  viewEnd = length - 1;
  visibleLength = length;
}

// Refused when there is no selection or the current view is already narrower than kMinZoomFrames.
bool TViewGeometry::ZoomToSelection() {
  if (!hasSelection || visibleLength < kMinZoomFrames) return false;
  viewStart = selStart;
  viewEnd = selEnd;
  visibleLength = selEnd - selStart + 1;
  return true;
}

// Grows by 10% while below 100, so it can end slightly above 100; VZoomOut likewise shrinks by 10%
// while above 0.01.
void TViewGeometry::VZoomIn() {
  if (vZoom < 100.0f) vZoom *= 1.1f;
}

void TViewGeometry::VZoomOut() {
  if (vZoom > 0.01f) vZoom *= 0.9f;
}

// The width is kept while the window fits; past the end, the view is aligned to the last frame,
// and a file shorter than the window starts it at 0 and narrows it to the file.
void TViewGeometry::ScrollTo(int64_t start, int64_t length) {
  viewStart = start;
  viewEnd = viewStart + visibleLength - 1;
  if (viewEnd < length) return;
  viewEnd = length - 1;
  viewStart = viewEnd - (visibleLength - 1);
  if (viewStart < 0) {
    viewStart = 0;
    visibleLength = viewEnd + 1;
  }
}

bool TViewGeometry::ScrollBy(int64_t frames, int64_t length) {
  const int64_t before = viewStart;
  ScrollTo(std::max<int64_t>(viewStart + frames, 0), length);
  return viewStart != before;
}

// Moves the view just far enough that the cursor lands on the nearer edge: view 0..99 with the
// cursor at 150 becomes 51..150. A visible cursor, or one outside [0, length), changes nothing.
bool TViewGeometry::RevealCursor(int64_t length) {
  if (cursorPos > viewEnd && cursorPos < length) {
    viewEnd = cursorPos;
    viewStart = viewEnd - (visibleLength - 1);
  } else if (cursorPos < viewStart && cursorPos >= 0) {
    viewStart = cursorPos;
    viewEnd = viewStart + visibleLength - 1;
  } else {
    return false;
  }
  return true;
}

// A selection that fits and runs past the right edge is aligned to that edge; otherwise its start
// goes to the left edge.
bool TViewGeometry::RevealSelection(int64_t length) {
  if (!hasSelection || (selStart >= viewStart && selEnd <= viewEnd)) return false;
  const int64_t before = viewStart;
  const bool fits = selEnd - selStart < visibleLength;
  ScrollTo(fits && selEnd > viewEnd ? selEnd - (visibleLength - 1) : selStart, length);
  return viewStart != before;
}

// Dragging past an edge makes the dragged frame the new edge; nothing moves once that edge is
// already at the file's end or start.
bool TViewGeometry::DragTo(int64_t frame, int64_t length) {
  if (frame > viewEnd && viewEnd < length - 1) {
    viewEnd = std::clamp<int64_t>(frame, 0, length - 1);
    viewStart = std::max<int64_t>(viewEnd - visibleLength + 1, 0);
  } else if (frame < viewStart && viewStart > 0) {
    viewStart = std::max<int64_t>(frame, 0);
    viewEnd = viewStart + visibleLength - 1;
  } else {
    return false;
  }
  return true;
}

// cursorPos always becomes frame; moving forward re-centres on it once its old column reaches
// mid-width, or on every step at one frame per pixel or fewer; a cursor at playStart outside the
// view is centred.
bool TViewGeometry::FollowPlay(int64_t frame, int64_t playStart, int drawWidth, int64_t length) {
  const int oldX = FrameToPixel(cursorPos);
  const int64_t moved = frame - cursorPos;
  cursorPos = frame;
  int64_t start = viewStart;
  if (moved > 0 && (oldX + 1 >= drawWidth / 2 || framesPerPixel <= 1.0))
    start = cursorPos - RoundEven(static_cast<double>(visibleLength) / 2.0);
  if (cursorPos == playStart && (cursorPos < viewStart || cursorPos > viewEnd))
    start = cursorPos - visibleLength / 2;
  // Near the start the centred view would begin before frame 0: keep the zoom and start at 0.
  start = std::max<int64_t>(start, 0);
  int64_t end = start + visibleLength - 1;
  if (end >= length) {
    end = length - 1;
    start = std::max<int64_t>(end - (visibleLength - 1), 0);
  }
  // Returns true only when the view's ends changed.
  if (start == viewStart && end == viewEnd) return false;
  viewStart = start;
  viewEnd = end;
  return true;
}

}  // namespace sonvale
