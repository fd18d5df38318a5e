// TWaveView: the wiring of the view — its geometry with the document, the scroll bar and the player, the
// order in which a picture is drawn (lanes, then overlay items). The mouse and the keys are in
// waveview_input.cpp.
#include "ui/waveform/waveview.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "audio/player.h"
#include "dsp/waveformat.h"
#include "engine/wavfile.h"
#include "ui/waveform/scrollbar64.h"
#include "ui/waveform/viewoverlays.h"
#include "ui/waveform/viewpainter.h"
#include "ui/waveform/waveformlane.h"

namespace sonvale {

TWaveView::TWaveView(QWidget* parent) : QWidget(parent) {
  // A non-positive logical dpi counts as 96.
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  // Sizes given for 96 dpi are rounded to the nearest pixel at the screen's dpi. For example, 20
  // at 144 dpi gives (2880 + 48) / 96 = 30.
  auto scaled = [dpi](int value) { return (value * dpi + 48) / 96; };
  rulerHeight_ = scaled(kRulerHeight);
  scaleWidth_ = scaled(kScaleWidth);
  edgeTolerance_ = scaled(kEdgeTolerance);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  resize(698, 250);
  // The backend starts at the default size; each Repaint then resizes it to the widget.
  backend_ = std::make_unique<TGBackend>(width(), height(), rulerHeight_, scaleWidth_, devicePixelRatioF());
  drawWidth_ = width() - scaleWidth_;
  drawHeight_ = height() - rulerHeight_;
  SetUpInput();
  lane_ = std::make_unique<TWaveformLane>();
  // All bands are drawn before any line, and lines in this order, so the cursor line lands on top
  // of the marker lines.
  overlays_.push_back(std::make_unique<TSelectionBand>());
  overlays_.push_back(std::make_unique<TMarkerLines>());
  overlays_.push_back(std::make_unique<TCursorLine>());
  // lineColumns_ holds, per overlay, the column its line was last drawn in, or kNoColumn.
  lineColumns_.assign(overlays_.size(), kNoColumn);
}

// The player's callbacks capture this, so they are cleared here. The document forgets the view
// only if it still points at this one.
TWaveView::~TWaveView() {
  autoScroll_.stop();
  SetPlayer(nullptr);
  if (document_ != nullptr && &document_->View() == this) document_->SetView(nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// wiring

void TWaveView::SetDocument(Twavefile* document) {
  // The old document is unlinked only while it still shows this view. The cached columns belong to
  // the old samples, so they are dropped.
  if (document_ != nullptr && document_ != document && &document_->View() == this)
    document_->SetView(nullptr);
  document_ = document;
  if (document_ != nullptr) document_->SetView(this);
  lane_->Invalidate();
}

void TWaveView::SetScrollBar(TScrollBar64* bar) {
  // Dropping every connection from the old bar keeps exactly one ScrollChanged per position
  // change.
  if (scrollBar_ != nullptr) disconnect(scrollBar_, nullptr, this, nullptr);
  scrollBar_ = bar;
  if (scrollBar_ != nullptr)
    connect(scrollBar_, &TScrollBar64::PositionChanged, this, [this] { ScrollChanged(); });
}

void TWaveView::SetPlayer(TPlayer* player) {
  // The old player's callbacks are cleared before the new player's are set; both lambdas capture
  // this.
  if (player_ != nullptr) {
    player_->OnPosition = nullptr;
    player_->OnStatus = nullptr;
  }
  player_ = player;
  if (player_ != nullptr) {
    player_->OnPosition = [this](int64_t index) { PlayPosition(index); };
    player_->OnStatus = [this](bool action) { PlayerStatusChanged(action); };
  }
}

void TWaveView::SetColors(const TViewColors& colors) {
  colors_ = colors;
  Repaint();
}

void TWaveView::SetTimeRuler(bool time) {
  timeRuler_ = time;
  Repaint();
}

void TWaveView::SetChannelMask(uint16_t mask) {
  channelMask_ = mask;
  emit channelMaskChanged(mask);
  Repaint();
}

// Until a document is Ready and has a store, drawing, zooming, snapping and playback do nothing.
bool TWaveView::DocumentReady() const {
  return document_ != nullptr && document_->Ready && document_->Store() != nullptr;
}

int64_t TWaveView::Length() const {
  return document_ != nullptr ? document_->Length : 0;
}

int TWaveView::Channels() const {
  // Drawing has at most two lanes: the channel count is clamped to [1, 2], and with no document
  // two lanes are assumed.
  return document_ != nullptr ? std::clamp<int>(document_->Channels, 1, 2) : 2;
}

void TWaveView::ResetDrawCache() {
  lane_->Invalidate();
}

// ---------------------------------------------------------------------------------------------------------
// conversions

int64_t TWaveView::PixelToSample(int x) const {
  return geom_.PixelToFrame(x);
}

int TWaveView::SampleToPixel(int64_t s) const {
  return geom_.FrameToPixel(s);
}

int64_t TWaveView::SamplesToMs(int64_t s) const {
  const int rate = document_ != nullptr ? document_->SampleRate : 0;
  // The result is 0 when there is no document or its rate is 0. At 44100 Hz, 22050 frames give 500
  // ms.
  return rate == 0 ? 0 : RoundEven(static_cast<double>(s) / rate * 1000.0);
}

int64_t TWaveView::MsToSamples(int64_t ms) const {
  const int rate = document_ != nullptr ? document_->SampleRate : 0;
  // The inverse conversion: 500 ms at 44100 Hz gives 22050 frames.
  return rate == 0 ? 0 : RoundEven(static_cast<double>(ms) / 1000.0 * rate);
}

// ---------------------------------------------------------------------------------------------------------
// events raised

void TWaveView::RaiseCursor() {
  emit cursorMoved(geom_.cursorPos, cursorMs_);
}

void TWaveView::RaiseSelect(int64_t start, int64_t stop, bool selected) {
  if (selected) {
    emit selectionChanged(true, start, stop, SamplesToMs(start), SamplesToMs(stop));
  } else {
    emit selectionChanged(false, 0, 0, 0, 0);
  }
}

// ---------------------------------------------------------------------------------------------------------
// state set from outside

void TWaveView::SetCursorPos(int64_t pos) {
  geom_.cursorPos = pos;
  cursorMs_ = SamplesToMs(pos);
  UpdateCursor();
  RaiseCursor();
}

void TWaveView::SetSelection(bool selected, int64_t start, int64_t stop) {
  // No selectionChanged is emitted here. A selection moves the cursor, which emits cursorMoved,
  // and the end is cut to the last frame.
  geom_.selStart = start;
  geom_.selEnd = stop;
  anchor_ = start;
  if (selected) SetCursorPos(stop);
  if (geom_.selEnd > Length() - 1) geom_.selEnd = Length() - 1;
  geom_.hasSelection = selected;
  Repaint();
}

void TWaveView::SetSelectionMs(bool selected, int64_t startMs, int64_t stopMs) {
  SetSelection(selected, MsToSamples(startMs), MsToSamples(stopMs));
}

void TWaveView::SetSelectionNotify(bool selected, int64_t start, int64_t stop) {
  SetSelection(selected, start, stop);
  emit selectionChanged(selected, start, stop, SamplesToMs(start), SamplesToMs(stop));
}

void TWaveView::MoveCursorTo(int64_t pos) {
  if (!DocumentReady()) return;
  // Moving the cursor drops any selection, with a signal. The position is clamped to [0, Length()
  // - 1], or to 0 for an empty document.
  if (geom_.hasSelection) SetSelectionNotify(false, 0, 0);
  SetCursorPos(std::clamp<int64_t>(pos, 0, std::max<int64_t>(Length() - 1, 0)));
  // Strictly inside the view, nothing scrolls.
  if (geom_.cursorPos > geom_.viewStart && geom_.cursorPos < geom_.viewEnd) return;
  // Out of view (or on its very edge, where the line is not drawn): the view centres on it.
  geom_.Recentre(Length());
  SyncScrollBar();
  Repaint();
}

void TWaveView::SelectView() {
  const int64_t start = geom_.viewStart;
  const int64_t stop = geom_.viewEnd;
  SetSelection(true, start, stop);
  RaiseSelect(start, stop, true);
}

void TWaveView::RevealSelection() {
  if (!DocumentReady() || !geom_.RevealSelection(Length())) return;
  SyncScrollBar();
  Repaint();
}

void TWaveView::ScrollByTenths(double tenths) {
  // A tenth of the visible length is rounded to frames; 2.5 tenths of 44100 visible frames is
  // 11025. A step that rounds to 0, or that ScrollBy refuses, does nothing.
  const auto frames =
      static_cast<int64_t>(std::llround(tenths * static_cast<double>(geom_.visibleLength) / 10.0));
  if (!DocumentReady() || frames == 0 || !geom_.ScrollBy(frames, Length())) return;
  SyncScrollBar();
  Repaint();
}

void TWaveView::SetViewRange(int64_t viewStart, int64_t viewEnd, int64_t visibleLength) {
  // The three values are taken as given; only the scroll bar and the picture follow.
  geom_.viewStart = viewStart;
  geom_.viewEnd = viewEnd;
  geom_.visibleLength = visibleLength;
  SyncScrollBar();
  Repaint();
}

void TWaveView::SetVZoom(float zoom) {
  geom_.vZoom = zoom;
  lane_->Invalidate();
  Repaint();
}

void TWaveView::AttachDocument(Twavefile& document) {
  if (document_ != &document) SetDocument(&document);
  // The view shows the whole document. With length L > 1 it spans frames 0 to L - 2 at (L - 1) /
  // drawWidth_ frames per column; for example, L 1001 at 500 columns gives 2.0. With L ≤ 1,
  // framesPerPixel keeps its old value.
  const int64_t length = Length();
  geom_.hasSelection = false;
  geom_.viewStart = 0;
  geom_.viewEnd = length - 1;
  geom_.visibleLength = length;
  // drawWidth_ is taken afresh because framesPerPixel is derived from it.
  drawWidth_ = width() - scaleWidth_;
  if (length > 1) {
    geom_.framesPerPixel = static_cast<double>(length - 1) / std::max(drawWidth_, 1);
    geom_.visibleLength = length - 1;
    geom_.viewEnd = length - 2;
  }
  SyncScrollBar();
  geom_.selStart = geom_.selEnd = 0;
  geom_.cursorPos = 0;
  cursorMs_ = 0;
  RaiseCursor();
  lane_->Invalidate();
  Repaint();
}

// ---------------------------------------------------------------------------------------------------------
// zoom and scroll

void TWaveView::SyncScrollBar() {
  if (scrollBar_ != nullptr) scrollBar_->ShowView(Length(), geom_.viewStart, geom_.visibleLength);
}

void TWaveView::ZoomTo(int64_t scrollStep) {
  // The step size comes from the zoom before the change, and then the bar shows the new range.
  if (scrollBar_ != nullptr) scrollBar_->SetSteps(scrollStep);
  SyncScrollBar();
  Repaint();
}

void TWaveView::ZoomIn() {
  const double before = geom_.framesPerPixel;
  // When geom_.ZoomIn returns false, neither the scroll bar nor the picture changes.
  if (DocumentReady() && geom_.ZoomIn(Length())) ZoomTo(TViewGeometry::ScrollStep(before));
}

void TWaveView::ZoomOut() {
  const double before = geom_.framesPerPixel;
  if (DocumentReady() && geom_.ZoomOut(Length())) ZoomTo(TViewGeometry::ScrollStep(before));
}

void TWaveView::ZoomOneToOne() {
  if (!DocumentReady()) return;
  const double before = geom_.framesPerPixel;
  geom_.ZoomOneToOne(Length(), drawWidth_);
  ZoomTo(TViewGeometry::ScrollStep(before));
}

void TWaveView::ZoomFull() {
  if (!DocumentReady()) return;
  geom_.ZoomFull(Length());
  // Steps are two columns' worth of frames: 100000 visible frames on 500 columns give steps of
  // 400.
  ZoomTo(geom_.visibleLength * 2 / std::max(drawWidth_, 1));
}

void TWaveView::ZoomToSelection() {
  const double before = geom_.framesPerPixel;
  if (DocumentReady() && geom_.ZoomToSelection()) ZoomTo(TViewGeometry::ScrollStep(before));
}

void TWaveView::VZoomIn() {
  geom_.VZoomIn();
  lane_->Invalidate();
  Repaint();
}

void TWaveView::VZoomOut() {
  geom_.VZoomOut();
  lane_->Invalidate();
  Repaint();
}

void TWaveView::VZoomAll() {
  geom_.VZoomAll();
  lane_->Invalidate();
  Repaint();
}

void TWaveView::ScrollChanged() {
  if (!DocumentReady() || scrollBar_ == nullptr) return;
  // The geometry may settle on a start other than the bar's. The bar is then set back, which emits
  // PositionChanged again and arrives here with matching values, so only that second pass
  // repaints.
  geom_.ScrollTo(scrollBar_->Position(), Length());
  if (scrollBar_->Position() != geom_.viewStart) {
    scrollBar_->SetPosition(geom_.viewStart);  // comes back here once with the corrected position
    return;
  }
  Repaint();
}

// ---------------------------------------------------------------------------------------------------------
// playback

void TWaveView::Play(bool loop) {
  if (player_ == nullptr || !DocumentReady()) return;
  TWaveFormatEx format;
  // Frames are described as 32-bit float at the document's rate and channel count.
  FloatWaveFormat(static_cast<uint32_t>(document_->SampleRate), document_->Channels, 32, format);
  int64_t count = 0;
  if (geom_.hasSelection) {
    // playStart_ is kept so that PlayPosition can turn the player's index back into a document
    // frame.
    playStart_ = geom_.selStart;
    // The frame at selEnd is not played: a selection from 100 to 200 plays 100 frames.
    count = geom_.selEnd - geom_.selStart;
  } else {
    playStart_ = geom_.cursorPos;
    count = Length() - geom_.cursorPos;
  }
  try {
    player_->Prepare(*document_, format, playStart_, count, loop);
    player_->Play();
  } catch (const std::exception& error) {
    // The device went away between commands: the view goes on without sound.
    qWarning("Playback failed: %s", error.what());
    // Listeners are told that playback is stopped.
    emit playStatusChanged(false);
  }
}

void TWaveView::StopPlay() {
  if (player_ != nullptr && player_->PlayingNow()) player_->Stop();
  // playStart_ is reset to 0 even when nothing was playing.
  playStart_ = 0;
}

void TWaveView::PausePlay() {
  if (player_ != nullptr && player_->PlayingNow()) player_->PauseToggle();
}

void TWaveView::PlayerStatusChanged(bool action) {
  emit playStatusChanged(action);
  playing_ = action;
}

void TWaveView::PlayPosition(int64_t index) {
  // index counts frames from playStart_. When FollowPlay scrolls, the whole picture is redrawn;
  // otherwise only the moved lines change.
  cursorMs_ = SamplesToMs(playStart_ + index);
  if (geom_.FollowPlay(playStart_ + index, playStart_, drawWidth_, Length())) {
    SyncScrollBar();
    Repaint();
  }
  UpdateCursor();
  RaiseCursor();
}

// ---------------------------------------------------------------------------------------------------------
// snapping

int64_t TWaveView::SnapToQuiet(int64_t pos) const {
  const TLargeFile& store = *document_->Store();
  const int channels = store.Channels();
  // At 44100 Hz, w is 220, so frames pos - 220 to pos + 219 are searched.
  const int64_t w = document_->SampleRate / 200;  // 5 ms
  const int64_t from = std::max<int64_t>(pos - w, 0);
  const int64_t to = std::min<int64_t>(pos + w, Length());
  // Near the ends the window is cut to [0, Length()). An empty window leaves pos as it is.
  if (to <= from) return pos;
  std::vector<float> frames(static_cast<size_t>((to - from) * channels));
  const int64_t read = store.ReadAt(channelMask_, frames.data(), to - from, from);
  int64_t best = 0;
  float quietest = -1.0f;
  // Only the selected channels count: the others read as silence and would always win.
  for (int64_t f = 0; f < read; ++f) {
    for (int c = 0; c < channels; ++c) {
      if (!ChannelSelected(channelMask_, c)) continue;
      const float magnitude = std::fabs(frames[static_cast<size_t>(f * channels + c)]);
      // A negative quietest means nothing has been seen yet. The strict < keeps the earliest of
      // equal minima.
      if (quietest < 0.0f || magnitude < quietest) {
        quietest = magnitude;
        best = f;
      }
    }
  }
  // With nothing read or no channel selected, best stays 0 and the window's first frame is
  // returned.
  return from + best;
}

void TWaveView::SnapSelection() {
  if (!DocumentReady() || !geom_.hasSelection) return;
  const int64_t start = SnapToQuiet(geom_.selStart);
  const int64_t stop = SnapToQuiet(geom_.selEnd);
  // Both ends snap independently. If they meet or cross, the old selection stays.
  if (start < stop) SetSelectionNotify(true, start, stop);
}

// ---------------------------------------------------------------------------------------------------------
// drawing

void TWaveView::NormaliseRange() {
  if (!geom_.Normalise(Length())) return;
  // The cursor time is reset only when Normalise reports a change.
  cursorMs_ = 0;
  RaiseCursor();
}

TViewFrame TWaveView::Frame() {
  // The frame is a snapshot for the renderers. Its lane centres are those the previous
  // PaintLanesAndScale set.
  TViewFrame frame{*backend_, geom_, colors_, palette()};
  frame.document = DocumentReady() ? document_ : nullptr;
  frame.width = width();
  frame.height = height();
  frame.rulerHeight = rulerHeight_;
  frame.drawWidth = drawWidth_;
  frame.drawHeight = drawHeight_;
  frame.channels = frame.document != nullptr ? Channels() : 2;
  frame.channelMask = channelMask_;
  frame.laneCenter[0] = laneCenter_[0];
  frame.laneCenter[1] = laneCenter_[1];
  return frame;
}

void TWaveView::Repaint() {
  NormaliseRange();
  drawWidth_ = width() - scaleWidth_;
  drawHeight_ = height() - rulerHeight_;
  backend_->SetSize(width(), height(), devicePixelRatioF());
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  // The font is 7 points at the screen's logical dpi; at 96 dpi that is 9.33, so 9 px.
  font.setPixelSize(std::max(1, static_cast<int>(RoundEven(7.0 * logicalDpiY() / 72.0))));
  backend_->SetFont(ResolveColor(colors_.textcolor, palette()), font,
                    ResolveColor(colors_.scalecolor, palette()));
  backend_->SetPen(ResolveColor(colors_.wavecolor, palette()));
  TViewFrame frame = Frame();
  // Lanes and scale come first because they set the lane centres that the waveform lane and later
  // frames use.
  PaintLanesAndScale(frame);
  laneCenter_[0] = frame.laneCenter[0];
  laneCenter_[1] = frame.laneCenter[1];
  if (frame.document != nullptr) {
    // The geometry is fitted to the new width before the ruler and the waveform read it.
    geom_.FitWidth(drawWidth_);
    PaintRuler(frame, timeRuler_);
    // lastRecomputed_ keeps how many columns or points the waveform recomputed for this picture.
    lastRecomputed_ = lane_->Draw(frame);
  } else {
    PaintEmptyGrid(frame);
  }
  // The marker lines are on the band layer too.
  DrawOverlays(frame, geom_.hasSelection || (frame.document != nullptr && !frame.document->Markers().Empty()));
  update();
  emit pictureChanged();
}

void TWaveView::DrawOverlays(const TViewFrame& frame, bool compose) {
  // Every band is drawn onto the cleared selection layer, then Compose builds the front layer.
  // Repaint passes true only with a selection or at least one marker.
  backend_->ResetSelectionLayer();
  for (const auto& item : overlays_) item->DrawBand(frame);
  backend_->Compose(compose);
  // Every line is drawn afresh on the new front layer.
  for (size_t i = 0; i < overlays_.size(); ++i) {
    int x = 0;
    // The column is kept so that UpdateCursor can restore it from the band layer once the line
    // moves.
    lineColumns_[i] = overlays_[i]->LineColumn(frame, x) ? x : kNoColumn;
    if (lineColumns_[i] != kNoColumn) backend_->DrawCursor(x, overlays_[i]->LineColor(frame));
  }
}

void TWaveView::SelectionUpdate() {
  // Bands and lines are redrawn on the current lanes without recomputing the waveform.
  DrawOverlays(Frame(), true);
  update();
}

void TWaveView::RedrawOverlays() {
  // After a resize the backend no longer matches the widget, so the whole picture is redrawn.
  if (backend_->Width() != width() || backend_->Height() != height()) {
    Repaint();
    return;
  }
  SelectionUpdate();
}

void TWaveView::UpdateCursor() {
  backend_->SetExtent(width(), height());
  const TViewFrame frame = Frame();
  std::vector<int> columns(overlays_.size(), kNoColumn);
  bool moved = false;
  for (size_t i = 0; i < overlays_.size(); ++i) {
    int x = 0;
    if (overlays_[i]->LineColumn(frame, x)) columns[i] = x;
    moved = moved || columns[i] != lineColumns_[i];
  }
  // When no overlay's column changed, nothing is redrawn or updated.
  if (!moved) return;
  // The old columns come back from the band layer; the lines go on top again, so that one line's restored
  // band never leaves a gap in another.
  for (size_t i = 0; i < overlays_.size(); ++i)
    if (columns[i] != lineColumns_[i] && lineColumns_[i] != kNoColumn)
      backend_->RestoreColumn(lineColumns_[i]);
  for (size_t i = 0; i < overlays_.size(); ++i)
    if (columns[i] != kNoColumn) backend_->DrawCursor(columns[i], overlays_[i]->LineColor(frame));
  // The new columns replace the old ones, so the next UpdateCursor compares against them.
  lineColumns_ = std::move(columns);
  update();
}

// ---------------------------------------------------------------------------------------------------------
// widget events

void TWaveView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The backend's front image holds the whole picture, lanes and overlays together.
  painter.drawImage(0, 0, backend_->Front());
}

void TWaveView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new size changes the column count, so the cached columns are dropped before Repaint. The
  // scroll bar then follows the geometry Repaint left.
  lane_->Invalidate();
  Repaint();
  SyncScrollBar();
}

}  // namespace sonvale
