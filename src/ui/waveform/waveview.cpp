// TWaveView: view state, zooms, scrolling, selection gestures, keyboard, playback following, and the order in
// which a frame is drawn onto the backend's layers.
#include "ui/waveform/waveview.h"

#include <QCursor>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <vector>

#include "audio/player.h"
#include "ui/waveform/rulersteps.h"
#include "ui/waveform/scrollbar64.h"
#include "engine/textformat.h"
#include "engine/utime.h"
#include "dsp/waveformat.h"
#include "engine/wavfile.h"

namespace sonvale {

namespace {

// An OldCursorX no real column has: the next cursor update draws the line whatever its column.
constexpr int kNoCursorColumn = INT_MIN / 2;

}  // namespace

TWaveView::TWaveView(QWidget* parent) : QWidget(parent) {
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  auto scaled = [dpi](int value) { return (value * dpi + 48) / 96; };
  rulerHeight_ = scaled(kRulerHeight);
  scaleWidth_ = scaled(kScaleWidth);
  edgeTolerance_ = scaled(kEdgeTolerance);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  resize(698, 250);
  backend_ = std::make_unique<TGBackend>(width(), height(), rulerHeight_, scaleWidth_, devicePixelRatioF());
  drawWidth_ = width() - scaleWidth_;
  drawHeight_ = height() - rulerHeight_;
  autoScroll_.setInterval(100);
  connect(&autoScroll_, &QTimer::timeout, this, [this] {
    const QPoint at = mapFromGlobal(QCursor::pos());
    PointerMove(at.x(), at.y());
  });
}

TWaveView::~TWaveView() {
  autoScroll_.stop();
  if (player_) {
    player_->OnPosition = nullptr;
    player_->OnStatus = nullptr;
  }
  player_.reset();
  if (document_ != nullptr && &document_->View() == this) document_->SetView(nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// wiring

void TWaveView::SetDocument(Twavefile* document) {
  if (document_ != nullptr && document_ != document && &document_->View() == this)
    document_->SetView(nullptr);
  document_ = document;
  if (document_ != nullptr) document_->SetView(this);
  points_.Invalidate();
}

void TWaveView::SetScrollBar(TScrollBar64* bar) {
  if (scrollBar_ != nullptr) disconnect(scrollBar_, nullptr, this, nullptr);
  scrollBar_ = bar;
  if (scrollBar_ != nullptr)
    connect(scrollBar_, &TScrollBar64::PositionChanged, this, [this] { ScrollChanged(); });
}

void TWaveView::SetPlayer(std::unique_ptr<TPlayer> player) {
  player_ = std::move(player);
  if (player_) {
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
  if (document_ != nullptr) document_->FChannelMask = mask;
  Repaint();
}

bool TWaveView::DocumentReady() const {
  return document_ != nullptr && document_->Ready && document_->Store() != nullptr;
}

int64_t TWaveView::Length() const {
  return document_ != nullptr ? document_->Length : 0;
}

int TWaveView::Channels() const {
  return document_ != nullptr ? std::clamp<int>(document_->Channels, 1, 2) : 2;
}

QColor TWaveView::Color(uint32_t value) const {
  return ResolveColor(value, palette());
}

// ---------------------------------------------------------------------------------------------------------
// conversions

int64_t TWaveView::PixelToSample(int x) const {
  return RoundEven(x * samplesPerPixel_) + viewStart_;
}

int TWaveView::SampleToPixel(int64_t s) const {
  return static_cast<int>(static_cast<int64_t>(static_cast<double>(s) / samplesPerPixel_) -
                          static_cast<int64_t>(static_cast<double>(viewStart_) / samplesPerPixel_));
}

int64_t TWaveView::SamplesToMs(int64_t s) const {
  const int rate = document_ != nullptr ? document_->SampleRate : 0;
  return rate == 0 ? 0 : RoundEven(static_cast<double>(s) / rate * 1000.0);
}

int64_t TWaveView::MsToSamples(int64_t ms) const {
  const int rate = document_ != nullptr ? document_->SampleRate : 0;
  return rate == 0 ? 0 : RoundEven(static_cast<double>(ms) / 1000.0 * rate);
}

// ---------------------------------------------------------------------------------------------------------
// events raised

void TWaveView::RaiseCursor() {
  if (OnCursor) OnCursor(*this, cursorPos_, cursorMs_);
}

void TWaveView::RaiseSelect(int64_t start, int64_t stop, bool selected) {
  if (!OnSelect) return;
  if (selected) {
    OnSelect(*this, start, stop, SamplesToMs(start), SamplesToMs(stop), true);
  } else {
    OnSelect(*this, 0, 0, 0, 0, false);
  }
}

// ---------------------------------------------------------------------------------------------------------
// state set from outside

void TWaveView::SetCursorPos(int64_t pos) {
  cursorPos_ = pos;
  cursorMs_ = SamplesToMs(pos);
  UpdateCursor();
  RaiseCursor();
}

void TWaveView::SetSelection(bool selected, int64_t start, int64_t stop) {
  selStart_ = start;
  selEnd_ = stop;
  anchor_ = start;
  if (selected) SetCursorPos(stop);
  if (selEnd_ > Length() - 1) selEnd_ = Length() - 1;
  hasSelection_ = selected;
  oldCursorX_ = kNoCursorColumn;
  Repaint();
}

void TWaveView::SetSelectionMs(bool selected, int64_t startMs, int64_t stopMs) {
  SetSelection(selected, MsToSamples(startMs), MsToSamples(stopMs));
}

void TWaveView::SetSelectionNotify(bool selected, int64_t start, int64_t stop) {
  SetSelection(selected, start, stop);
  if (OnSelect) OnSelect(*this, start, stop, SamplesToMs(start), SamplesToMs(stop), selected);
}

void TWaveView::SelectView() {
  const int64_t start = viewStart_;
  const int64_t stop = viewEnd_;
  SetSelection(true, start, stop);
  RaiseSelect(start, stop, true);
}

void TWaveView::SetViewRange(int64_t viewStart, int64_t viewEnd, int64_t visibleLength) {
  viewStart_ = viewStart;
  viewEnd_ = viewEnd;
  visibleLength_ = visibleLength;
  if (scrollBar_ != nullptr) scrollBar_->SetPageSize(visibleLength_);
  SetScrollQuietly();
  Repaint();
}

void TWaveView::SetVZoom(float zoom) {
  vZoom_ = zoom;
  points_.Invalidate();
  Repaint();
}

void TWaveView::AttachDocument(Twavefile& document) {
  if (document_ != &document) SetDocument(&document);
  const int64_t length = Length();
  hasSelection_ = false;
  viewStart_ = 0;
  viewEnd_ = length - 1;
  visibleLength_ = length;
  drawWidth_ = width() - scaleWidth_;
  if (length > 1) {
    samplesPerPixel_ = static_cast<double>(length - 1) / std::max(drawWidth_, 1);
    visibleLength_ = length - 1;
    viewEnd_ = length - 2;
  }
  if (scrollBar_ != nullptr) {
    if (length == 0) scrollBar_->SetPageSize(0);
    scrollBar_->SetPositionQuietly(0);
    scrollBar_->SetMin(0);
    scrollBar_->SetMax(length);
    scrollBar_->SetPageSize(visibleLength_);
  }
  selStart_ = selEnd_ = 0;
  cursorPos_ = 0;
  cursorMs_ = 0;
  cursorX_ = 0;
  RaiseCursor();
  points_.Invalidate();
  Repaint();
}

// ---------------------------------------------------------------------------------------------------------
// zoom and scroll

void TWaveView::SetScrollQuietly() {
  if (scrollBar_ != nullptr && scrollBar_->Position() != viewStart_)
    scrollBar_->SetPositionQuietly(viewStart_);
}

void TWaveView::RecentreZoom(double oldSamplesPerPixel) {
  const int64_t length = Length();
  visibleLength_ = std::min(visibleLength_, length);
  const int64_t half = visibleLength_ / 2;
  if (half > cursorPos_) {
    viewStart_ = 0;
    viewEnd_ = visibleLength_ - 1;
  } else if (cursorPos_ + half > length) {
    viewStart_ = length - visibleLength_;
    viewEnd_ = length - 1;
  } else {
    viewStart_ = cursorPos_ - half;
    viewEnd_ = viewStart_ + visibleLength_ - 1;
  }
  if (scrollBar_ != nullptr) {
    scrollBar_->SetPageSize(visibleLength_);
    const int64_t small = std::max<int64_t>(static_cast<int64_t>(oldSamplesPerPixel) * 6, 1);
    scrollBar_->SetSmallChange(small);
    scrollBar_->SetLargeChange(small * 64);
    scrollBar_->SetPosition(viewStart_);
  }
  Repaint();
}

void TWaveView::ZoomIn() {
  if (!DocumentReady()) return;
  const int64_t n = RoundEven(static_cast<double>(visibleLength_) / 1.2);
  if (n <= 15) return;  // 16 frames is the smallest view
  visibleLength_ = n;
  RecentreZoom(samplesPerPixel_);
}

void TWaveView::ZoomOut() {
  if (!DocumentReady() || visibleLength_ >= Length()) return;
  if (visibleLength_ == 0) visibleLength_ = 1;
  visibleLength_ = RoundEven(static_cast<double>(visibleLength_) * 1.2);
  RecentreZoom(samplesPerPixel_);
}

void TWaveView::ZoomOneToOne() {
  if (!DocumentReady()) return;
  visibleLength_ = drawWidth_;
  RecentreZoom(samplesPerPixel_);
}

void TWaveView::ZoomFull() {
  if (!DocumentReady()) return;
  const int64_t length = Length();
  viewStart_ = 0;
  viewEnd_ = length - 1;
  visibleLength_ = length;
  if (scrollBar_ != nullptr) {
    scrollBar_->SetPageSize(visibleLength_);
    const int64_t small = visibleLength_ * 2 / std::max(drawWidth_, 1);
    scrollBar_->SetSmallChange(small);
    scrollBar_->SetLargeChange(small * 64);
    scrollBar_->SetPositionQuietly(0);
  }
  Repaint();
}

void TWaveView::ZoomToSelection() {
  if (!DocumentReady() || !hasSelection_ || visibleLength_ < 16) return;
  const double oldSamplesPerPixel = samplesPerPixel_;
  viewStart_ = selStart_;
  viewEnd_ = selEnd_;
  visibleLength_ = selEnd_ - selStart_ + 1;
  Repaint();
  if (scrollBar_ != nullptr) {
    scrollBar_->SetPageSize(visibleLength_);
    const int64_t small = std::max<int64_t>(static_cast<int64_t>(oldSamplesPerPixel) * 6, 1);
    scrollBar_->SetSmallChange(small);
    scrollBar_->SetLargeChange(small * 64);
    SetScrollQuietly();
  }
}

void TWaveView::VZoomIn() {
  if (vZoom_ < 100.0f) vZoom_ *= 1.1f;
  points_.Invalidate();
  Repaint();
}

void TWaveView::VZoomOut() {
  if (vZoom_ > 0.01f) vZoom_ *= 0.9f;
  points_.Invalidate();
  Repaint();
}

void TWaveView::VZoomAll() {
  vZoom_ = 1.0f;
  points_.Invalidate();
  Repaint();
}

void TWaveView::ScrollChanged() {
  if (!DocumentReady() || scrollBar_ == nullptr) return;
  const int64_t length = Length();
  viewStart_ = scrollBar_->Position();
  viewEnd_ = viewStart_ + visibleLength_ - 1;
  if (viewEnd_ >= length) {
    viewEnd_ = length - 1;
    viewStart_ = viewEnd_ - (visibleLength_ - 1);
    if (viewStart_ < 0) {
      viewStart_ = 0;
      visibleLength_ = viewEnd_ + 1;
    }
    if (scrollBar_->Position() != viewStart_) {
      scrollBar_->SetPosition(viewStart_);  // comes back here once with the corrected position
      return;
    }
  }
  Repaint();
}

// ---------------------------------------------------------------------------------------------------------
// playback

void TWaveView::Play(bool loop) {
  if (!player_ || !DocumentReady()) return;
  document_->PlaybackFinished = false;
  TWaveFormatEx format;
  FloatWaveFormat(static_cast<uint32_t>(document_->SampleRate), document_->Channels, 32, format);
  int64_t count = 0;
  if (hasSelection_) {
    playStart_ = selStart_;
    count = selEnd_ - selStart_;
  } else {
    playStart_ = cursorPos_;
    count = Length() - cursorPos_;
  }
  try {
    player_->Prepare(*document_, format, playStart_, count, loop);
    player_->Play();
  } catch (const std::exception& error) {
    // The device went away between commands: the view goes on without sound.
    document_->PlaybackFinished = true;
    qWarning("Playback failed: %s", error.what());
  }
}

void TWaveView::StopPlay() {
  if (player_ && player_->PlayingNow()) player_->Stop();
  playStart_ = 0;
}

void TWaveView::PausePlay() {
  if (player_ && player_->PlayingNow()) player_->PauseToggle();
}

void TWaveView::GetLevels(int values[2]) const {
  if (player_) player_->GetLevels(values);
}

void TWaveView::SelectOutputDevice(int device) {
  if (player_) player_->Reopen(device);
}

void TWaveView::PlayerStatusChanged(bool action) {
  if (OnPlayStatus) OnPlayStatus(action);
  if (OnPlayStatus2) OnPlayStatus2(action);
  if (document_ != nullptr) document_->PlaybackFinished = !action;
  playing_ = action;
}

void TWaveView::PlayPosition(int64_t index) {
  const int64_t length = Length();
  const int oldX = SampleToPixel(cursorPos_);
  const int64_t newPos = playStart_ + index;
  const int64_t moved = newPos - cursorPos_;
  cursorPos_ = newPos;
  cursorMs_ = SamplesToMs(newPos);
  int64_t start = viewStart_;
  if (moved > 0 && (oldX + 1 >= drawWidth_ / 2 || samplesPerPixel_ <= 1.0)) {
    start = cursorPos_ - RoundEven(static_cast<double>(visibleLength_) / 2.0);
  }
  if (cursorPos_ == playStart_ && (cursorPos_ < viewStart_ || cursorPos_ > viewEnd_)) {
    start = cursorPos_ - visibleLength_ / 2;
  }
  // Near the start the centred view would begin before frame 0: keep the zoom and start at 0.
  start = std::max<int64_t>(start, 0);
  int64_t end = start + visibleLength_ - 1;
  if (end >= length) {
    end = length - 1;
    start = std::max<int64_t>(end - (visibleLength_ - 1), 0);
  }
  if (start != viewStart_ || end != viewEnd_) {
    viewStart_ = start;
    viewEnd_ = end;
    SetScrollQuietly();
    Repaint();
  }
  UpdateCursor();
  RaiseCursor();
}

// ---------------------------------------------------------------------------------------------------------
// mouse

void TWaveView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (!DocumentReady() || event->button() != Qt::LeftButton) return;
  int x = static_cast<int>(event->position().x());
  if (samplesPerPixel_ < 1.0) x = SampleToPixel(PixelToSample(x));
  x = std::min(x, drawWidth_);
  const int sx = SampleToPixel(selStart_);
  const int ex = SampleToPixel(selEnd_);
  if (hasSelection_ && std::abs(x - sx) <= edgeTolerance_) {
    edgeDrag_ = true;
    anchorX_ = ex;
    anchor_ = selEnd_;
    mouseSelecting_ = true;
    BeginSelection(selStart_);
  } else if (hasSelection_ && std::abs(x - ex) <= edgeTolerance_) {
    edgeDrag_ = true;
    anchorX_ = sx;
    anchor_ = selStart_;
    mouseSelecting_ = true;
    BeginSelection(selEnd_);
  } else {
    edgeDrag_ = false;
    anchorX_ = x;
    anchor_ = PixelToSample(x);
    mouseSelecting_ = true;
    BeginSelection(anchor_);
  }
}

void TWaveView::mouseMoveEvent(QMouseEvent* event) {
  PointerMove(static_cast<int>(event->position().x()), static_cast<int>(event->position().y()));
}

void TWaveView::PointerMove(int x, int /*y*/) {
  const int64_t length = Length();
  if (!DocumentReady() || length == 0) return;
  UpdatePointerShape(x);
  autoScroll_.stop();
  const int64_t pos = PixelToSample(x);
  if (!mouseSelecting_) return;
  const int sx = SampleToPixel(selStart_);
  const int ex = SampleToPixel(selEnd_);
  ExtendSelection(pos);
  if (playing_ && sx != ex) {
    StopPlay();
    playing_ = true;  // the release plays the new selection
  }
  bool scrolled = false;
  if (pos > viewEnd_ && viewEnd_ < length - 1) {
    viewEnd_ = std::clamp<int64_t>(pos, 0, length - 1);
    viewStart_ = std::max<int64_t>(viewEnd_ - visibleLength_ + 1, 0);
    scrolled = true;
  } else if (pos < viewStart_ && viewStart_ > 0) {
    viewStart_ = std::max<int64_t>(pos, 0);
    viewEnd_ = viewStart_ + visibleLength_ - 1;
    scrolled = true;
  }
  if (scrolled) {
    SetScrollQuietly();
    Repaint();
    autoScroll_.start();
  }
}

void TWaveView::mouseReleaseEvent(QMouseEvent* /*event*/) {
  autoScroll_.stop();
  if (!DocumentReady()) return;
  if (mouseSelecting_) {
    EndSelection();
    mouseSelecting_ = false;
    // A drag stopped playback; play the new selection. The player's status report sets Playing again.
    if (playing_ && player_ && !player_->PlayingNow()) {
      playing_ = false;
      Play(false);
    }
  }
  if (doubleClicked_) {
    doubleClicked_ = false;
    const int64_t length = Length();
    if (length > 0) {
      SetSelection(true, 0, length - 1);
      anchor_ = 0;
      SetCursorPos(length - 1);
      RaiseSelect(0, length - 1, true);
    }
  }
}

void TWaveView::mouseDoubleClickEvent(QMouseEvent* /*event*/) {
  doubleClicked_ = true;
}

void TWaveView::UpdatePointerShape(int x) {
  const bool nearEdge = hasSelection_ && (std::abs(x - SampleToPixel(selStart_)) <= edgeTolerance_ ||
                                          std::abs(x - SampleToPixel(selEnd_)) <= edgeTolerance_);
  if (nearEdge) {
    setCursor(Qt::SizeHorCursor);
  } else {
    unsetCursor();
  }
}

void TWaveView::BeginSelection(int64_t pos) {
  if (!DocumentReady()) return;
  clickPos_ = pos;
  SetCursorPos(pos);
  cursorX_ = SampleToPixel(cursorPos_);
  if (player_ && player_->PlayingNow()) {
    Play(false);
    playing_ = true;
  }
  selecting_ = true;
  if (!edgeDrag_) {
    if (hasSelection_) {
      hasSelection_ = false;
      Repaint();
    }
    RaiseSelect(0, 0, false);
    selStart_ = selEnd_ = pos;
  }
}

void TWaveView::ExtendSelection(int64_t pos) {
  if (!selecting_ || !DocumentReady()) return;
  pos = std::clamp<int64_t>(pos, 0, Length() - 1);
  cursorX_ = SampleToPixel(pos);
  if (pos > anchor_) {
    selStart_ = anchor_;
    selEnd_ = pos;
  } else {
    selStart_ = pos;
    selEnd_ = anchor_;
  }
  hasSelection_ = true;
  SelectionUpdate();
  SetCursorPos(pos);
}

void TWaveView::EndSelection() {
  selecting_ = false;
  if (selStart_ != selEnd_ || edgeDrag_) {
    hasSelection_ = true;
    RaiseSelect(selStart_, selEnd_, true);
  } else {
    const bool shown = hasSelection_;
    hasSelection_ = false;
    if (shown) SelectionUpdate();
    RaiseSelect(0, 0, false);
  }
}

// ---------------------------------------------------------------------------------------------------------
// keyboard

void TWaveView::keyPressEvent(QKeyEvent* event) {
  QWidget::keyPressEvent(event);
  if (!DocumentReady() || Length() == 0) return;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  switch (event->key()) {
    case Qt::Key_Left:
      Navigate(TNavigation::Back, shift);
      break;
    case Qt::Key_Right:
      Navigate(TNavigation::Forward, shift);
      break;
    case Qt::Key_Home:
      Navigate(TNavigation::Start, shift);
      break;
    case Qt::Key_End:
      Navigate(TNavigation::End, shift);
      break;
    default:
      KeepCursorInView();
      UpdatePointerShape(mapFromGlobal(QCursor::pos()).x());
      break;
  }
  event->accept();
}

void TWaveView::Navigate(TNavigation where, bool extend) {
  const int64_t length = Length();
  if (!DocumentReady() || length == 0) return;
  int64_t step = RoundEven(samplesPerPixel_);
  if (step == 0) step = 1;
  const int64_t old = cursorPos_;
  switch (where) {
    case TNavigation::Back:
      MoveByKey(extend, old, old > step ? old - step : 0);
      break;
    case TNavigation::Forward:
      MoveByKey(extend, old, old < length ? std::min(old + step, length - 1) : length - 1);
      break;
    case TNavigation::Start:
      MoveByKey(extend, old, 0);
      break;
    case TNavigation::End:
      MoveByKey(extend, old, length - 1);
      break;
  }
  KeepCursorInView();
  UpdatePointerShape(mapFromGlobal(QCursor::pos()).x());
}

void TWaveView::keyReleaseEvent(QKeyEvent* event) {
  QWidget::keyReleaseEvent(event);
  if (event->isAutoRepeat()) return;  // the key is still held: the selection is still being made
  if (hasSelection_ && DocumentReady()) EndSelection();
}

void TWaveView::MoveByKey(bool shift, int64_t oldPos, int64_t newPos) {
  if (!shift) {
    SetCursorPos(newPos);
    if (hasSelection_) {
      hasSelection_ = false;
      Repaint();
    }
    return;
  }
  if (!hasSelection_) {
    edgeDrag_ = false;
    BeginSelection(oldPos);
    anchor_ = oldPos;
    hasSelection_ = true;
    selecting_ = true;
    ExtendSelection(newPos);
    return;
  }
  if (oldPos == selStart_) anchor_ = selEnd_;
  selecting_ = true;
  ExtendSelection(newPos);
}

void TWaveView::KeepCursorInView() {
  const int64_t length = Length();
  if (cursorPos_ > viewEnd_ && cursorPos_ < length) {
    viewEnd_ = cursorPos_;
    viewStart_ = viewEnd_ - (visibleLength_ - 1);
  } else if (cursorPos_ < viewStart_ && cursorPos_ >= 0) {
    viewStart_ = cursorPos_;
    viewEnd_ = viewStart_ + visibleLength_ - 1;
  } else {
    return;
  }
  SetScrollQuietly();
  Repaint();
}

// ---------------------------------------------------------------------------------------------------------
// snapping

int64_t TWaveView::SnapToQuiet(int64_t pos) const {
  const TLargeFile& store = *document_->Store();
  const int channels = store.Channels();
  const int64_t w = document_->SampleRate / 200;  // 5 ms
  const int64_t from = std::max<int64_t>(pos - w, 0);
  const int64_t to = std::min<int64_t>(pos + w, Length());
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
      if (quietest < 0.0f || magnitude < quietest) {
        quietest = magnitude;
        best = f;
      }
    }
  }
  return from + best;
}

void TWaveView::SnapSelection() {
  if (!DocumentReady() || !hasSelection_) return;
  const int64_t start = SnapToQuiet(selStart_);
  const int64_t stop = SnapToQuiet(selEnd_);
  if (start < stop) SetSelectionNotify(true, start, stop);
}

// ---------------------------------------------------------------------------------------------------------
// drawing

void TWaveView::NormaliseRange() {
  const int64_t length = Length();
  if (viewStart_ >= length || viewStart_ < 0) viewStart_ = 0;
  if (viewEnd_ < 0 || viewEnd_ >= length) viewEnd_ = length - 1;
  visibleLength_ = viewEnd_ - viewStart_ + 1;
  if (visibleLength_ <= 0 && length > 0) {
    viewStart_ = 0;
    viewEnd_ = length - 1;
    visibleLength_ = length;
  }
  if (visibleLength_ < 0) visibleLength_ = 0;
  if (cursorPos_ >= length && cursorPos_ != 0) {
    cursorPos_ = 0;
    cursorMs_ = 0;
    RaiseCursor();
  }
}

void TWaveView::Repaint() {
  NormaliseRange();
  drawWidth_ = width() - scaleWidth_;
  drawHeight_ = height() - rulerHeight_;
  backend_->SetSize(width(), height(), devicePixelRatioF());
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, static_cast<int>(RoundEven(7.0 * logicalDpiY() / 72.0))));
  const QColor scale = Color(colors_.scalecolor);
  const QColor text = Color(colors_.textcolor);
  backend_->SetFont(text, font, scale);
  backend_->SetPen(Color(colors_.wavecolor));
  const QColor back1 = Color(colors_.backcolor1);
  const QColor back2 = Color(colors_.backcolor2);
  if (DocumentReady()) {
    const int channels = Channels();
    backend_->DrawBackground(channels, channelMask_, back1, back2, scale, text);
    DrawScale(channels);
    samplesPerPixel_ = drawWidth_ > 0 ? static_cast<double>(visibleLength_ - 1) / drawWidth_ : 0.0;
    if (samplesPerPixel_ <= 0.0) samplesPerPixel_ = 0.00001;
    if (timeRuler_) {
      DrawTimeRuler();
    } else {
      DrawSampleRuler();
    }
    DrawWaveform();
  } else {
    backend_->DrawBackground(2, channelMask_, back1, back2, scale, text);
    DrawScale(2);
    backend_->DrawEmptyGrid(ResolveColor(kEmptyGridColor, palette()), Color(colors_.wavecolor));
  }
  backend_->ResetSelectionLayer();
  if (hasSelection_) DrawSelection();
  backend_->Compose(hasSelection_);
  oldCursorX_ = kNoCursorColumn;
  DrawCursorLine();
  update();
}

void TWaveView::DrawScale(int channels) {
  const int h = backend_->TextHeight("0") / 2;
  const double lane = static_cast<double>(drawHeight_) / (2.0 * channels);
  const int64_t span = RoundEven(lane * 0.9);
  const int64_t half = RoundEven(lane);
  const TAmplitudeTicks ticks = AmplitudeTicks(span, h, vZoom_);
  const QLocale locale;
  const QColor grid = Color(colors_.gridcolor);
  const int right = drawWidth_ - 1;  // horizontal lines end before the scale's border
  for (int i = 0; i < channels; ++i) {
    const int centre = static_cast<int>(RoundEven(lane * (2 * i + 1))) + rulerHeight_;
    laneCenter_[i] = centre;
    backend_->SetPen(grid);
    if (ticks.shown) {
      for (int64_t j = 1; j <= ticks.count && static_cast<double>(half) > j * ticks.pixels + h; ++j) {
        const int offset = static_cast<int>(RoundEven(j * ticks.pixels));
        const double value = static_cast<double>(j) * ticks.step;
        backend_->Line(0, centre + offset, right, centre + offset);
        backend_->Text(drawWidth_ + 3, centre + offset - h, locale.toString(-value, 'f', 2));
        backend_->Line(0, centre - offset, right, centre - offset);
        backend_->Text(drawWidth_ + 3, centre - offset - h, "+" + locale.toString(value, 'f', 2));
      }
    }
    if (channels > 1 && i < channels - 1) {
      const int y = static_cast<int>(RoundEven(lane * (2 * i + 2))) + rulerHeight_;
      backend_->SetPen(ResolveColor(kLaneSeparatorColor, palette()));
      backend_->Line(0, y, right, y);
    }
    backend_->SetPen(ResolveColor(kZeroLineColor, palette()));
    backend_->Line(0, centre, right, centre);
    backend_->Text(drawWidth_ + 3, centre - h, " 0");
  }
  backend_->SetPen(Color(colors_.wavecolor));
}

void TWaveView::DrawRulerTicks(int64_t step, const std::function<QString(int64_t)>& label) {
  const QColor text = Color(colors_.textcolor);
  const QColor grid = Color(colors_.gridcolor);
  const QColor wave = Color(colors_.wavecolor);
  int64_t first = (viewStart_ / step) * step;
  if (first > viewStart_) first -= step;
  const double minor = static_cast<double>(step) / (10.0 * samplesPerPixel_);
  for (int64_t s = first; s == first || s < viewEnd_; s += step) {
    const int x = SampleToPixel(s);
    backend_->SetPen(text);
    for (int i = 1; i <= 9; ++i) {
      const int xi = static_cast<int>(RoundEven(i * minor + x));
      backend_->Line(xi, 0, xi, 3);
    }
    backend_->Line(x, 0, x, 6);
    const QString name = label(s);
    // A label is centred on its tick, but the label of a visible tick never starts left of the view, where
    // it would be cut.
    int left = x - backend_->TextWidth(name) / 2;
    if (x >= 0) left = std::max(left, 0);
    backend_->Text(left, 6, name);
    backend_->SetPen(grid);
    backend_->Line(x, rulerHeight_ + 1, x, height() - 1);
    backend_->SetPen(wave);
  }
  // Labels that stick out past the waveform area would cover the scale's corner: give it back.
  backend_->SetPen(Color(colors_.scalecolor));
  for (int x = drawWidth_ + 1; x < width(); ++x) backend_->Line(x, 0, x, rulerHeight_ - 1);
  backend_->SetPen(wave);
}

void TWaveView::DrawTimeRuler() {
  const int64_t visible = viewEnd_ - viewStart_ + 1;
  const int rate = document_->SampleRate;
  if (visible <= 0 || rate <= 0 || drawWidth_ <= 0) return;
  const double spanMs = static_cast<double>(viewEnd_ - viewStart_) / rate * 1000.0;
  const int64_t durationMs = RoundEven(static_cast<double>(Length()) / rate * 1000.0);
  const int labelWidth = std::max(1, backend_->TextWidth(QString::fromStdString(MsToTimeText(durationMs))));
  const int64_t maxLabels = drawWidth_ / (4 * labelWidth);
  const int64_t stepMs = TimeRulerStepMs(spanMs, maxLabels);
  const int64_t step = std::max<int64_t>(RoundEven(static_cast<double>(stepMs) * rate / 1000.0), 1);
  DrawRulerTicks(step, [this](int64_t s) { return QString::fromStdString(MsToTimeText(SamplesToMs(s))); });
}

void TWaveView::DrawSampleRuler() {
  const int64_t visible = viewEnd_ - viewStart_ + 1;
  if (visible <= 0 || drawWidth_ <= 0) return;
  const QLocale locale;
  const int labelWidth = std::max(1, backend_->TextWidth(locale.toString(static_cast<qlonglong>(Length()))));
  const int64_t maxLabels = drawWidth_ / (4 * labelWidth);
  const int64_t step = SampleRulerStep(visible, maxLabels);
  DrawRulerTicks(step, [locale](int64_t s) { return locale.toString(static_cast<qlonglong>(s)); });
}

void TWaveView::DrawWaveform() {
  lastRecomputed_ = 0;
  if (visibleLength_ <= 0 || drawWidth_ <= 0) return;
  const int channels = Channels();
  TWaveGeometry geometry;
  geometry.drawWidth = drawWidth_;
  geometry.laneCenter[0] = laneCenter_[0];
  geometry.laneCenter[1] = laneCenter_[1];
  geometry.pixelsPerUnit = static_cast<double>(drawHeight_) / (2.0 * channels) * 0.9;
  geometry.vZoom = vZoom_;
  lastRecomputed_ = points_.Update(*document_->Store(), document_->Overview(), channels, viewStart_,
                                   visibleLength_, samplesPerPixel_, geometry);
  const bool showPoints = RoundEven(1.0 / samplesPerPixel_) > 16;
  backend_->DrawPolylines(channels, channelMask_, ResolveColor(kUnselectedWaveColor, palette()),
                          Color(colors_.wavecolor), showPoints, points_.Rows());
}

void TWaveView::DrawSelection() {
  if (visibleLength_ <= 0) return;
  const bool touches = (selStart_ >= viewStart_ && selStart_ <= viewEnd_) ||
                       (selEnd_ >= viewStart_ && selEnd_ <= viewEnd_) ||
                       (selStart_ < viewStart_ && selEnd_ > viewEnd_);
  if (!touches) return;
  const int left = selStart_ > viewStart_ ? SampleToPixel(selStart_) : 0;
  const int right = selEnd_ < viewEnd_ ? SampleToPixel(selEnd_) : drawWidth_;
  backend_->FillSelection(QRect(left, rulerHeight_, right - left, drawHeight_),
                          Color(colors_.selectioncolor));
}

void TWaveView::DrawCursorLine() {
  if (!(viewStart_ < cursorPos_ && cursorPos_ < viewEnd_)) return;
  const int x = SampleToPixel(cursorPos_);
  cursorX_ = x;
  oldCursorX_ = x;
  backend_->DrawCursor(x, Color(colors_.cursorcolor));
}

void TWaveView::SelectionUpdate() {
  backend_->ResetSelectionLayer();
  if (hasSelection_) DrawSelection();
  backend_->Compose(true);
  oldCursorX_ = kNoCursorColumn;
  DrawCursorLine();
  update();
}

void TWaveView::UpdateCursor() {
  backend_->SetExtent(width(), height());
  const int newX = visibleLength_ > 0 ? SampleToPixel(cursorPos_) : 0;
  if (newX == oldCursorX_) return;
  backend_->RestoreColumn(oldCursorX_);
  DrawCursorLine();
  oldCursorX_ = newX;
  update();
}

// ---------------------------------------------------------------------------------------------------------
// widget events

void TWaveView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawImage(0, 0, backend_->Front());
}

void TWaveView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  points_.Invalidate();
  Repaint();
  if (scrollBar_ != nullptr) scrollBar_->SetPageSize(visibleLength_);
}

}  // namespace sonvale
