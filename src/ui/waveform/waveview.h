// TWaveView: the widget that shows one document as a waveform and owns how it is looked at and pointed into.
//
// It keeps the visible range (ViewStart..ViewEnd, inclusive frames), the vertical zoom, the edit cursor, the
// selection (SelStart..SelEnd, end inclusive) and the channel mask, turns mouse and keyboard input into
// cursor and selection changes, follows the play position, and reports every change through its events.
// Drawing goes through TGBackend's layers; moving the cursor or the selection never recomputes the waveform.
// The document reads and restores the view's state through TDocumentView. User-interface thread only;
// everything that reads the document does nothing while it is not Ready.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/documentview.h"
#include "ui/waveform/gbackend.h"
#include "ui/settings/viewcolors.h"
#include "ui/waveform/wavepoints.h"

namespace sonvale {

class Twavefile;
class TPlayer;
class TScrollBar64;

class TWaveView : public QWidget, public TDocumentView {
  Q_OBJECT

 public:
  using TCursorEvent = std::function<void(TWaveView& sender, int64_t position, int64_t positionMs)>;
  using TSelectEvent = std::function<void(TWaveView& sender, int64_t start, int64_t stop, int64_t startMs,
                                          int64_t stopMs, bool selected)>;
  using TPlayStatus = std::function<void(bool started)>;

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
  // The player (owned); without one the playback commands do nothing.
  void SetPlayer(std::unique_ptr<TPlayer> player);
  TPlayer* Player() const { return player_.get(); }
  // Colours shared by all views; a full redraw follows.
  void SetColors(const TViewColors& colors);
  const TViewColors& Colors() const { return colors_; }

  TCursorEvent OnCursor;
  TSelectEvent OnSelect;
  TPlayStatus OnPlayStatus;
  TPlayStatus OnPlayStatus2;

  // ---- layout ----
  int RulerHeight() const { return rulerHeight_; }
  int ScaleWidth() const { return scaleWidth_; }
  int EdgeTolerance() const { return edgeTolerance_; }
  int DrawWidth() const { return drawWidth_; }
  int DrawHeight() const { return drawHeight_; }
  // Centre line of lane i (pixels from the top), as of the last full redraw.
  int LaneCenter(int i) const { return laneCenter_[i]; }

  // ---- state (TDocumentView) ----
  bool HasSelection() const override { return hasSelection_; }
  int64_t SelStart() const override { return selStart_; }
  int64_t SelEnd() const override { return selEnd_; }
  int64_t CursorPos() const override { return cursorPos_; }
  int64_t ViewStart() const override { return viewStart_; }
  int64_t ViewEnd() const override { return viewEnd_; }
  int64_t VisibleLength() const override { return visibleLength_; }
  float VZoom() const override { return vZoom_; }
  bool Playing() const override { return playing_; }
  // Selects [start, stop]; with a selection the cursor goes to stop. Raises no OnSelect.
  void SetSelection(bool selected, int64_t start, int64_t stop) override;
  void SetCursorPos(int64_t pos) override;
  void SetViewRange(int64_t viewStart, int64_t viewEnd, int64_t visibleLength) override;
  void SetVZoom(float zoom) override;
  void StopPlay() override;

  int64_t CursorMs() const { return cursorMs_; }
  int64_t PlayStart() const { return playStart_; }
  double SamplesPerPixel() const { return samplesPerPixel_; }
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
  void GetLevels(int values[2]) const;
  void SelectOutputDevice(int device);
  void ResetDrawCache() { points_.Invalidate(); }
  // Full redraw.
  void Repaint();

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
  // The cursor update: restores the old cursor column and draws the new line.
  void UpdateCursor();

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
  QColor Color(uint32_t value) const;

  // drawing
  void NormaliseRange();
  void DrawScale(int channels);
  void DrawTimeRuler();
  void DrawSampleRuler();
  void DrawRulerTicks(int64_t step, const std::function<QString(int64_t)>& label);
  void DrawWaveform();
  void DrawSelection();
  void DrawCursorLine();
  void SelectionUpdate();

  // gestures
  void PointerMove(int x, int y);
  void BeginSelection(int64_t pos);
  void ExtendSelection(int64_t pos);
  void EndSelection();
  void MoveByKey(bool shift, int64_t oldPos, int64_t newPos);
  void KeepCursorInView();
  void UpdatePointerShape(int x);
  void SetScrollQuietly();
  void RecentreZoom(double oldSamplesPerPixel);
  void RaiseCursor();
  void RaiseSelect(int64_t start, int64_t stop, bool selected);
  int64_t SnapToQuiet(int64_t pos) const;

  Twavefile* document_ = nullptr;
  TScrollBar64* scrollBar_ = nullptr;
  std::unique_ptr<TPlayer> player_;
  std::unique_ptr<TGBackend> backend_;
  TWavePoints points_;
  TViewColors colors_;
  QTimer autoScroll_;

  int rulerHeight_;
  int scaleWidth_;
  int edgeTolerance_;
  int drawWidth_ = 0;
  int drawHeight_ = 0;
  int laneCenter_[2] = {0, 0};

  int64_t viewStart_ = 0;
  int64_t viewEnd_ = 0;
  int64_t visibleLength_ = 0;
  double samplesPerPixel_ = 0.00001;
  int64_t cursorPos_ = 0;
  int64_t cursorMs_ = 0;
  int64_t selStart_ = 0;
  int64_t selEnd_ = 0;
  bool hasSelection_ = false;
  int64_t anchor_ = 0;
  int anchorX_ = 0;
  int64_t clickPos_ = 0;
  bool selecting_ = false;
  bool mouseSelecting_ = false;
  bool edgeDrag_ = false;
  bool doubleClicked_ = false;
  bool playing_ = false;
  int64_t playStart_ = 0;
  float vZoom_ = 1.0f;
  bool timeRuler_ = true;
  uint16_t channelMask_ = 0xFFFF;
  int cursorX_ = 0;
  int oldCursorX_ = 0;
  int64_t lastRecomputed_ = 0;
};

}  // namespace sonvale
