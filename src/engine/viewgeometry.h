// TViewGeometry: how one document is looked at — the visible range, the vertical zoom, the edit cursor and
// the selection — and the arithmetic over it: pixel and frame conversions, the zooms with their recentring on
// the cursor, scrolling, keeping the range inside the document and following the play position.
//
// Positions are frames; selEnd and viewEnd are inclusive. Every rounding is half to even. A plain value with
// no drawing and no document: the waveform widget keeps one, a document without a widget keeps one, and a
// document's versions keep a copy of it. Any thread (as a value).
#pragma once

#include <cstdint>
#include <optional>

namespace sonvale {

// Round half to even, as every conversion of the view rounds.
int64_t RoundEven(double value);

struct TViewGeometry {
  // The fewest frames a zoom in leaves visible.
  static constexpr int64_t kMinZoomFrames = 16;
  // What one zoom in divides the visible length by (and one zoom out multiplies it by): whole steps that a
  // person can count and undo exactly.
  static constexpr double kZoomStep = 2.0;
  // What framesPerPixel falls back to when the range or the drawing has no width.
  static constexpr double kMinFramesPerPixel = 0.00001;

  // ---- what a document keeps of its view ----
  bool hasSelection = false;
  int64_t selStart = 0;
  int64_t selEnd = 0;
  int64_t cursorPos = 0;
  int64_t viewStart = 0;
  int64_t viewEnd = 0;
  int64_t visibleLength = 0;
  float vZoom = 1.0f;

  // ---- derived by FitWidth from the visible length and the drawing's width; not kept with a version ----
  double framesPerPixel = kMinFramesPerPixel;

  // ---- conversions ----
  int64_t PixelToFrame(int x) const;
  // Columns are counted from the view's start column, so that one frame always lands on one column however
  // the view has been scrolled.
  int FrameToPixel(int64_t frame) const;
  // framesPerPixel for a drawing `drawWidth` columns wide.
  void FitWidth(int drawWidth);
  // The columns of the selection's band in a drawing `drawWidth` wide, ends outside the view at the edges;
  // nothing when the selection lies wholly outside the view or the view is empty.
  struct TColumns {
    int left = 0;
    int right = 0;
  };
  std::optional<TColumns> SelectionColumns(int drawWidth) const;
  // The cursor line is drawn only strictly inside the view.
  bool CursorInside() const { return viewStart < cursorPos && cursorPos < viewEnd; }
  // One column's worth of frames (at least 1): what the arrow keys move the cursor by.
  int64_t ColumnStep() const;
  // The scroll bar's small step after a zoom from `oldFramesPerPixel`: six old columns, at least 1 frame.
  static int64_t ScrollStep(double oldFramesPerPixel);

  // ---- keeping the range inside a document of `length` frames ----
  // Start and end inside the document, the visible length from them (everything when the range was empty);
  // a cursor past the end goes back to 0. Returns true when it moved the cursor.
  bool Normalise(int64_t length);

  // ---- zooms; false when refused (nothing changed) ----
  bool ZoomIn(int64_t length);
  bool ZoomOut(int64_t length);
  void ZoomOneToOne(int64_t length, int drawWidth);
  void ZoomFull(int64_t length);
  bool ZoomToSelection();
  // Centres the visible length (at most the document) on the cursor, inside the document.
  void Recentre(int64_t length);
  void VZoomIn();
  void VZoomOut();
  void VZoomAll() { vZoom = 1.0f; }

  // ---- scrolling ----
  // Shows the visible length from `start`; past the end it ends on the last frame instead (shrinking when
  // the document is shorter).
  void ScrollTo(int64_t start, int64_t length);
  // Scrolls by `frames` (back when negative), inside the document. Returns whether the range moved.
  bool ScrollBy(int64_t frames, int64_t length);
  // The least scroll that brings the cursor back into view. Returns whether the range moved.
  bool RevealCursor(int64_t length);
  // The least scroll that shows the whole selection (its start, when it is longer than the view); nothing
  // without a selection. Returns whether the range moved.
  bool RevealSelection(int64_t length);
  // The scroll of a drag past an edge to `frame`. Returns whether the range moved.
  bool DragTo(int64_t frame, int64_t length);
  // Puts the cursor on `frame`, `playStart` plus the frames played, and moves the range under it: a cursor
  // that moves forward from the middle column (or any forward move at under one frame per column) is
  // centred; a cursor back at `playStart` outside the view is centred too. Returns whether the range moved.
  bool FollowPlay(int64_t frame, int64_t playStart, int drawWidth, int64_t length);
};

}  // namespace sonvale
