// TDocumentView: what a document reads and sets of the view that shows it.
//
// Positions are frames; SelEnd and ViewEnd are inclusive. The waveform widget implements it in the editor;
// TViewState holds the same state for documents without a widget (the command line, the tests), so that every
// document command runs headless. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/framerange.h"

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

  // Selects [start, end] (end inclusive) when `has`, otherwise clears the selection.
  virtual void SetSelection(bool has, int64_t start, int64_t end) = 0;
  virtual void SetCursorPos(int64_t frame) = 0;
  virtual void SetViewRange(int64_t viewStart, int64_t viewEnd, int64_t visibleLength) = 0;
  virtual void SetVZoom(float zoom) = 0;
  virtual void StopPlay() = 0;
};

class TViewState : public TDocumentView {
 public:
  TViewState() = default;
  // `documentLength` gives the length of the document shown, which keeps the selection inside it.
  explicit TViewState(std::function<int64_t()> documentLength) : documentLength_(std::move(documentLength)) {}

  bool HasSelection() const override { return hasSelection; }
  int64_t SelStart() const override { return selStart; }
  int64_t SelEnd() const override { return selEnd; }
  int64_t CursorPos() const override { return cursorPos; }
  int64_t ViewStart() const override { return viewStart; }
  int64_t ViewEnd() const override { return viewEnd; }
  int64_t VisibleLength() const override { return visibleLength; }
  float VZoom() const override { return vZoom; }
  bool Playing() const override { return false; }

  // As the waveform view does: selecting puts the cursor at `end`, and the selection's end stays on the
  // document's last frame, so that an edit that hands over the exclusive end of its range (a paste at the
  // end, a mute of everything) selects just that range; a cursor past the last frame goes back to 0.
  void SetSelection(bool has, int64_t start, int64_t end) override {
    selStart = start;
    selEnd = end;
    if (has) SetCursorPos(end);
    hasSelection = has;
    if (!documentLength_) return;
    const int64_t length = documentLength_();
    if (selEnd > length - 1) selEnd = length - 1;
    if (cursorPos >= length) cursorPos = 0;
  }
  void SetCursorPos(int64_t frame) override { cursorPos = frame; }
  void SetViewRange(int64_t start, int64_t end, int64_t visible) override {
    viewStart = start;
    viewEnd = end;
    visibleLength = visible;
  }
  void SetVZoom(float zoom) override { vZoom = zoom; }
  void StopPlay() override {}

  bool hasSelection = false;
  int64_t selStart = 0;
  int64_t selEnd = 0;
  int64_t cursorPos = 0;
  int64_t viewStart = 0;
  int64_t viewEnd = 0;
  int64_t visibleLength = 0;
  float vZoom = 1.0f;

 private:
  std::function<int64_t()> documentLength_;
};

}  // namespace sonvale
