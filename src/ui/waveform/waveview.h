// TWaveView: the widget that shows one document as a waveform and owns how it is looked at and pointed into.
//
// It keeps the view's geometry (TViewGeometry: the visible range ViewStart..ViewEnd, inclusive frames, the
// vertical zoom, the edit cursor, the selection SelStart..SelEnd, end inclusive) and the channel mask, hands
// mouse and keyboard input into cursor and selection changes (waveview_input.cpp), follows the play position
// of the player it is given, and reports every change through its signals. A picture is drawn through
// TGBackend's layers: the ruler and scale (viewpainter), each lane through a TLaneRenderer, then the overlay
// items (selection band, cursor line); moving the cursor or the selection never recomputes the lanes. The
// document reads and restores the view's state through TDocumentView. User-interface thread only; everything
// that reads the document does nothing while it is not Ready.
#pragma once

#include <QTimer>
#include <QWidget>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/documentview.h"
#include "engine/viewgeometry.h"
#include "ui/settings/viewcolors.h"
#include "ui/waveform/gbackend.h"
#include "ui/waveform/viewframe.h"

namespace sonvale {

class Twavefile;
class TPlayer;
class TScrollBar64;

class TWaveView : public QWidget, public TDocumentView {
  Q_OBJECT

 public:
  // Layout at 96 dots per inch; scaled to the screen when the view is made.
  static constexpr int kRulerHeight = 20;
  static constexpr int kScaleWidth = 30;
  static constexpr int kEdgeTolerance = 4;

  explicit TWaveView(QWidget* parent = nullptr);
  ~TWaveView() override;

  // ---- wiring (the document window) ----
  // The document shown, or nullptr; registers the view with it. The document must outlive the view's use of
  // it.
  void SetDocument(Twavefile* document);
  Twavefile* Document() const { return document_; }
  // The window's scroll bar (not owned); the view follows its position changes.
  void SetScrollBar(TScrollBar64* bar);
  // The player the view starts, stops and follows (not owned: the document window owns it), or nullptr;
  // without one the playback commands do nothing. The view takes the player's reports while it has it.
  void SetPlayer(TPlayer* player);
  TPlayer* Player() const { return player_; }
  // Colours shared by all views; a full redraw follows.
  void SetColors(const TViewColors& colors);
  const TViewColors& Colors() const { return colors_; }

  // ---- layout ----
  int RulerHeight() const { return rulerHeight_; }
  int ScaleWidth() const { return scaleWidth_; }
  int EdgeTolerance() const { return edgeTolerance_; }
  int DrawWidth() const { return drawWidth_; }
  int DrawHeight() const { return drawHeight_; }
  // Centre line of lane i (pixels from the top), as of the last full redraw.
  int LaneCenter(int i) const { return laneCenter_[i]; }

  // ---- state (TDocumentView) ----
  bool HasSelection() const override { return geom_.hasSelection; }
  int64_t SelStart() const override { return geom_.selStart; }
  int64_t SelEnd() const override { return geom_.selEnd; }
  int64_t CursorPos() const override { return geom_.cursorPos; }
  int64_t ViewStart() const override { return geom_.viewStart; }
  int64_t ViewEnd() const override { return geom_.viewEnd; }
  int64_t VisibleLength() const override { return geom_.visibleLength; }
  float VZoom() const override { return geom_.vZoom; }
  bool Playing() const override { return playing_; }
  // Selects [start, stop]; with a selection the cursor goes to stop. Emits no selectionChanged.
  void SetSelection(bool selected, int64_t start, int64_t stop) override;
  void SetCursorPos(int64_t pos) override;
  void SetViewRange(int64_t viewStart, int64_t viewEnd, int64_t visibleLength) override;
  void SetVZoom(float zoom) override;
  void StopPlay() override;

  // The geometry the picture was drawn with: what anything drawn in step with the lanes maps frames by.
  const TViewGeometry& Geometry() const { return geom_; }
  int64_t CursorMs() const { return cursorMs_; }
  int64_t PlayStart() const { return playStart_; }
  double SamplesPerPixel() const { return geom_.framesPerPixel; }
  bool TimeRuler() const { return timeRuler_; }
  void SetTimeRuler(bool time);
  uint16_t ChannelMask() const { return channelMask_; }
  void SetChannelMask(uint16_t mask);
  bool AutoScrolling() const { return autoScroll_.isActive(); }

  // ---- commands ----
  // Shows a freshly loaded document from its start.
  void AttachDocument(Twavefile& document);
  void SetSelectionMs(bool selected, int64_t startMs, int64_t stopMs);
  void SetSelectionNotify(bool selected, int64_t start, int64_t stop);
  void SelectView();
  // Drops the selection (reporting it) and puts the cursor at `pos` (inside the document); a cursor out of
  // view brings the view centred on it.
  void MoveCursorTo(int64_t pos);
  // Scrolls the least that shows the selection (an edit selected what it made, perhaps out of view).
  void RevealSelection();
  // Scrolls by `tenths` of the visible length (back when negative), as the mouse wheel does.
  void ScrollByTenths(double tenths);
  void SnapSelection();
  void ZoomIn();
  void ZoomOut();
  void ZoomFull();
  void ZoomOneToOne();
  void ZoomToSelection();
  void VZoomIn();
  void VZoomOut();
  void VZoomAll();
  // What the navigation keys do (Left, Right, Home, End; with `extend` as with Shift held): moves the
  // cursor one step or to an end, scrolling it into view; `extend` grows the selection from the cursor.
  // The keys and the Control menu's commands both come here, so a command never has to synthesise a key.
  enum class TNavigation { Back, Forward, Start, End };
  void Navigate(TNavigation where, bool extend = false);
  void Play(bool loop);
  void PausePlay();
  void ResetDrawCache();
  // Full redraw.
  void Repaint();
  // Draws the overlay items again (the document's markers changed) without the lanes.
  void RedrawOverlays();

  // ---- handlers of the player's reports (public so that a window without sound can drive them) ----
  void PlayerStatusChanged(bool action);
  void PlayPosition(int64_t index);
  // The scroll bar's change handler.
  void ScrollChanged();

  // ---- conversions ----
  int64_t PixelToSample(int x) const;
  int SampleToPixel(int64_t s) const;
  int64_t SamplesToMs(int64_t s) const;
  int64_t MsToSamples(int64_t ms) const;

  // Columns or points the last full redraw computed afresh (the rest came from the cache).
  int64_t LastRecomputed() const { return lastRecomputed_; }
  // The drawing surface, for measuring the cursor update without the window system.
  TGBackend& Backend() { return *backend_; }
  // The line items' update (the cursor): restores the old columns and draws the lines where they are now.
  void UpdateCursor();

 signals:
  // The edit cursor moved (also while it follows playback).
  void cursorMoved(qint64 position, qint64 positionMs);
  // A selection was made or dropped by the user or a command that reports it (SetSelection does not);
  // without a selection every value is 0.
  void selectionChanged(bool selected, qint64 start, qint64 stop, qint64 startMs, qint64 stopMs);
  // Playback started (true) or ended (false), as the player reports it; false also when it failed to start.
  void playStatusChanged(bool started);
  // The channels the user chose to see and edit.
  void channelMaskChanged(quint16 mask);
  // A full picture was drawn: the range, the zoom, the size or the document may have changed.
  void pictureChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  bool DocumentReady() const;
  int64_t Length() const;
  int Channels() const;

  // drawing
  void NormaliseRange();
  TViewFrame Frame();
  // The overlay items over the lanes: bands onto a fresh band layer, composed onto the front (with the band
  // layer when `compose`), the lines on top.
  void DrawOverlays(const TViewFrame& frame, bool compose);
  void SelectionUpdate();

  // input (waveview_input.cpp)
  void SetUpInput();
  void PointerMove(int x);
  void UpdatePointerShape(int x);
  void BeginSelection(int64_t pos);
  void ExtendSelection(int64_t pos);
  void EndSelection();
  void MoveByKey(bool shift, int64_t oldPos, int64_t newPos);
  void KeepCursorInView();

  // The scroll bar shows the view's range; after a zoom it also steps by `scrollStep` frames.
  void SyncScrollBar();
  void ZoomTo(int64_t scrollStep);
  void RaiseCursor();
  void RaiseSelect(int64_t start, int64_t stop, bool selected);
  int64_t SnapToQuiet(int64_t pos) const;

  // A line item's column when it is not drawn.
  static constexpr int kNoColumn = INT_MIN / 2;

  Twavefile* document_ = nullptr;
  TScrollBar64* scrollBar_ = nullptr;
  TPlayer* player_ = nullptr;
  std::unique_ptr<TGBackend> backend_;
  std::unique_ptr<TLaneRenderer> lane_;
  std::vector<std::unique_ptr<TOverlayItem>> overlays_;  // drawn in this order
  std::vector<int> lineColumns_;                         // where each line item was last drawn
  TViewColors colors_;
  QTimer autoScroll_;  // scrolls on while a drag rests past an edge

  int rulerHeight_;
  int scaleWidth_;
  int edgeTolerance_;
  int drawWidth_ = 0;
  int drawHeight_ = 0;
  int laneCenter_[2] = {0, 0};

  TViewGeometry geom_;
  int64_t cursorMs_ = 0;
  // the gesture under way
  int64_t anchor_ = 0;  // the selection's end that stays while the other follows the pointer or the keys
  bool selecting_ = false;
  bool mouseSelecting_ = false;
  bool edgeDrag_ = false;
  bool doubleClicked_ = false;
  bool playing_ = false;
  int64_t playStart_ = 0;
  bool timeRuler_ = true;
  uint16_t channelMask_ = 0xFFFF;
  int64_t lastRecomputed_ = 0;
};

}  // namespace sonvale
