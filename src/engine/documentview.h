// TDocumentView: what a document reads and sets of the view that shows it.
//
// Positions are frames; SelEnd and ViewEnd are inclusive. The waveform widget implements it in the editor;
// TViewState holds the same state (a TViewGeometry) for documents without a widget (the command line, the
// tests), so that every document command runs headless. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/framerange.h"
#include "engine/viewgeometry.h"

namespace sonvale {

class TDocumentView {
 public:
  virtual ~TDocumentView() = default;

  virtual bool HasSelection() const = 0;
  virtual int64_t SelStart() const = 0;
  virtual int64_t SelEnd() const = 0;
  virtual int64_t CursorPos() const = 0;
  virtual int64_t ViewStart() const = 0;
  virtual int64_t ViewEnd() const = 0;
  virtual int64_t VisibleLength() const = 0;
  virtual float VZoom() const = 0;
  virtual bool Playing() const = 0;
  TSelection Selection() const { return {HasSelection(), SelStart(), SelEnd()}; }
  // The state a document keeps with a version (framesPerPixel is left at its default).
  TViewGeometry Snapshot() const;

  // Selects [start, end] (end inclusive) when `has`, otherwise clears the selection.
  virtual void SetSelection(bool has, int64_t start, int64_t end) = 0;
  virtual void SetCursorPos(int64_t frame) = 0;
  virtual void SetViewRange(int64_t viewStart, int64_t viewEnd, int64_t visibleLength) = 0;
  virtual void SetVZoom(float zoom) = 0;
  virtual void StopPlay() = 0;
  // Puts back what Snapshot took: the range, then the selection (which places the cursor), then the zoom.
  void Restore(const TViewGeometry& state);
};

inline TViewGeometry TDocumentView::Snapshot() const {
  TViewGeometry g;
  g.hasSelection = HasSelection();
  g.selStart = SelStart();
  g.selEnd = SelEnd();
  g.cursorPos = CursorPos();
  g.viewStart = ViewStart();
  g.viewEnd = ViewEnd();
  g.visibleLength = VisibleLength();
  g.vZoom = VZoom();
  return g;
}

inline void TDocumentView::Restore(const TViewGeometry& state) {
  SetViewRange(state.viewStart, state.viewEnd, state.visibleLength);
  SetSelection(state.hasSelection, state.selStart, state.selEnd);
  SetVZoom(state.vZoom);
}

class TViewState : public TDocumentView {
 public:
  TViewState() = default;
  // `documentLength` gives the length of the document shown, which keeps the selection inside it.
  explicit TViewState(std::function<int64_t()> documentLength) : documentLength_(std::move(documentLength)) {}

  bool HasSelection() const override { return geometry.hasSelection; }
  int64_t SelStart() const override { return geometry.selStart; }
  int64_t SelEnd() const override { return geometry.selEnd; }
  int64_t CursorPos() const override { return geometry.cursorPos; }
  int64_t ViewStart() const override { return geometry.viewStart; }
  int64_t ViewEnd() const override { return geometry.viewEnd; }
  int64_t VisibleLength() const override { return geometry.visibleLength; }
  float VZoom() const override { return geometry.vZoom; }
  bool Playing() const override { return false; }

  // As the waveform view does: selecting puts the cursor at `end`, and the selection's end stays on the
  // document's last frame, so that an edit that hands over the exclusive end of its range (a paste at the
  // end, a mute of everything) selects just that range; a cursor past the last frame goes back to 0.
  void SetSelection(bool has, int64_t start, int64_t end) override {
    geometry.selStart = start;
    geometry.selEnd = end;
    if (has) SetCursorPos(end);
    geometry.hasSelection = has;
    if (!documentLength_) return;
    const int64_t length = documentLength_();
    if (geometry.selEnd > length - 1) geometry.selEnd = length - 1;
    if (geometry.cursorPos >= length) geometry.cursorPos = 0;
  }
  void SetCursorPos(int64_t frame) override { geometry.cursorPos = frame; }
  void SetViewRange(int64_t start, int64_t end, int64_t visible) override {
    geometry.viewStart = start;
    geometry.viewEnd = end;
    geometry.visibleLength = visible;
  }
  void SetVZoom(float zoom) override { geometry.vZoom = zoom; }
  void StopPlay() override {}

  TViewGeometry geometry;

 private:
  std::function<int64_t()> documentLength_;
};

}  // namespace sonvale
