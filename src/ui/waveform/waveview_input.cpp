// TWaveView's input: what the mouse and the keys do — placing the cursor, making and changing the selection
// by dragging (from either edge) or with Shift and the navigation keys, selecting everything on a
// double-click, scrolling while a drag is past an edge, and playing the new selection when a drag
// interrupted playback.
#include "ui/waveform/waveview.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>

#include "audio/player.h"

namespace sonvale {

// The timer repeats every 100 ms while a drag rests past an edge. Each tick feeds the pointer's
// current column back into PointerMove, as if the mouse had moved, so the view keeps scrolling
// without new mouse events.
void TWaveView::SetUpInput() {
  autoScroll_.setInterval(100);
  connect(&autoScroll_, &QTimer::timeout, this, [this] { PointerMove(mapFromGlobal(QCursor::pos()).x()); });
}

// ---------------------------------------------------------------------------------------------------------
// mouse

void TWaveView::mousePressEvent(QMouseEvent* event) {
  // Focus is taken before the checks so that a press, even one that is ignored, brings the
  // navigation keys to the view.
  setFocus(Qt::MouseFocusReason);
  if (!DocumentReady() || event->button() != Qt::LeftButton) return;
  int x = static_cast<int>(event->position().x());
  // With more than one pixel per frame, x is snapped to the column its frame maps back to. This
  // way the edge tests below compare the same columns the selection edges are drawn at.
  if (geom_.framesPerPixel < 1.0) x = geom_.FrameToPixel(geom_.PixelToFrame(x));
  x = std::min(x, drawWidth_);
  const int sx = geom_.FrameToPixel(geom_.selStart);
  const int ex = geom_.FrameToPixel(geom_.selEnd);
  mouseSelecting_ = true;
  // The start edge is tested first, so a narrow selection with both edges within tolerance is
  // grabbed by its start. The opposite edge becomes the anchor, and the grabbed edge then follows
  // the pointer.
  if (geom_.hasSelection && std::abs(x - sx) <= edgeTolerance_) {
    edgeDrag_ = true;
    anchor_ = geom_.selEnd;
    BeginSelection(geom_.selStart);
  } else if (geom_.hasSelection && std::abs(x - ex) <= edgeTolerance_) {
    edgeDrag_ = true;
    anchor_ = geom_.selStart;
    BeginSelection(geom_.selEnd);
  } else {
    // edgeDrag_ must be set before BeginSelection, which reads it: false makes it drop the old
    // selection and start an empty one at the clicked frame.
    edgeDrag_ = false;
    anchor_ = geom_.PixelToFrame(x);
    BeginSelection(anchor_);
  }
}

void TWaveView::mouseMoveEvent(QMouseEvent* event) {
  PointerMove(static_cast<int>(event->position().x()));
}

// PointerMove serves both real mouse moves and the auto-scroll timer. The timer is stopped on
// every call and started again only when DragTo moved the view, so it runs only while the pointer
// stays past an edge.
void TWaveView::PointerMove(int x) {
  const int64_t length = Length();
  if (!DocumentReady() || length == 0) return;
  UpdatePointerShape(x);
  autoScroll_.stop();
  const int64_t pos = geom_.PixelToFrame(x);
  if (!mouseSelecting_) return;
  // The edge columns are taken before ExtendSelection, so they describe the selection before this
  // move. Playback is interrupted only once that selection spans more than one column.
  const int sx = geom_.FrameToPixel(geom_.selStart);
  const int ex = geom_.FrameToPixel(geom_.selEnd);
  ExtendSelection(pos);
  if (playing_ && sx != ex) {
    StopPlay();
    playing_ = true;  // the release plays the new selection
  }
  if (geom_.DragTo(pos, length)) {
    SyncScrollBar();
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
    if (playing_ && player_ != nullptr && !player_->PlayingNow()) {
      playing_ = false;
      Play(false);
    }
  }
  // A double-click arrives between the second press and its release. It is acted on here, after
  // EndSelection finished the click's own gesture, and selects every frame. For example, a
  // document of 1000 frames gives 0..999 with the cursor at 999. An empty document is left as it
  // is. SetSelection reports nothing, so RaiseSelect does the reporting.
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

void TWaveView::UpdatePointerShape(int x) {
  // The same tolerance as mousePressEvent, so the resize pointer shows exactly where a press would
  // grab an edge.
  const bool nearEdge =
      geom_.hasSelection && (std::abs(x - geom_.FrameToPixel(geom_.selStart)) <= edgeTolerance_ ||
                             std::abs(x - geom_.FrameToPixel(geom_.selEnd)) <= edgeTolerance_);
  if (nearEdge) {
    setCursor(Qt::SizeHorCursor);
  } else {
    unsetCursor();
  }
}

void TWaveView::mouseDoubleClickEvent(QMouseEvent* /*event*/) {
  doubleClicked_ = true;
}

// ---------------------------------------------------------------------------------------------------------
// selection gestures

void TWaveView::BeginSelection(int64_t pos) {
  if (!DocumentReady()) return;
  SetCursorPos(pos);
  // A gesture begun while the player plays sets playing_. PointerMove and the release read it as
  // "this gesture interrupted playback".
  if (player_ != nullptr && player_->PlayingNow()) {
    Play(false);
    playing_ = true;
  }
  selecting_ = true;
  // An edge drag keeps selStart and selEnd, so that ExtendSelection moves the grabbed edge against
  // anchor_. A fresh gesture hides the old band, reports it dropped and collapses the selection
  // onto pos.
  if (!edgeDrag_) {
    if (geom_.hasSelection) {
      geom_.hasSelection = false;
      Repaint();
    }
    RaiseSelect(0, 0, false);
    geom_.selStart = geom_.selEnd = pos;
  }
}

void TWaveView::ExtendSelection(int64_t pos) {
  if (!selecting_ || !DocumentReady()) return;
  // Callers check that the document is not empty before extending, so the range 0..Length()-1 is
  // never empty here.
  pos = std::clamp<int64_t>(pos, 0, Length() - 1);
  // Whichever side of the anchor pos falls on becomes that end. For example, anchor 500 with pos
  // 200 gives 200..500 and the cursor at 200. pos equal to the anchor gives the one-frame
  // selection anchor..anchor.
  if (pos > anchor_) {
    geom_.selStart = anchor_;
    geom_.selEnd = pos;
  } else {
    geom_.selStart = pos;
    geom_.selEnd = anchor_;
  }
  geom_.hasSelection = true;
  SelectionUpdate();
  SetCursorPos(pos);
}

void TWaveView::EndSelection() {
  selecting_ = false;
  // An edge drag is kept even when it collapsed to one frame. A plain click that never moved
  // leaves selStart equal to selEnd and ends as no selection, with only the cursor placed.
  if (geom_.selStart != geom_.selEnd || edgeDrag_) {
    geom_.hasSelection = true;
    RaiseSelect(geom_.selStart, geom_.selEnd, true);
  } else {
    const bool shown = geom_.hasSelection;
    geom_.hasSelection = false;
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
      // Any other key still brings the cursor back into view and refreshes the pointer shape,
      // since the view may have changed under a still pointer.
      KeepCursorInView();
      UpdatePointerShape(mapFromGlobal(QCursor::pos()).x());
      break;
  }
  event->accept();
}

void TWaveView::Navigate(TNavigation where, bool extend) {
  const int64_t length = Length();
  if (!DocumentReady() || length == 0) return;
  // One step is one column's worth of frames. For example, with a step of 100 and 1000 frames,
  // Back from 50 goes to 0 and Forward from 950 goes to 999. A cursor at or past the length goes
  // to the last frame.
  const int64_t step = geom_.ColumnStep();
  const int64_t old = geom_.cursorPos;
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

void TWaveView::KeepCursorInView() {
  if (!geom_.RevealCursor(Length())) return;
  SyncScrollBar();
  Repaint();
}

void TWaveView::keyReleaseEvent(QKeyEvent* event) {
  QWidget::keyReleaseEvent(event);
  // A key release that is not an auto-repeat ends the keyboard gesture, reporting the selection
  // once rather than on every step.
  if (event->isAutoRepeat()) return;  // the key is still held: the selection is still being made
  if (geom_.hasSelection && DocumentReady()) EndSelection();
}

void TWaveView::MoveByKey(bool shift, int64_t oldPos, int64_t newPos) {
  // A plain move drops any selection and repaints; the cursor alone moves.
  if (!shift) {
    SetCursorPos(newPos);
    if (geom_.hasSelection) {
      geom_.hasSelection = false;
      Repaint();
    }
    return;
  }
  // The first Shift move starts a selection at the old cursor. For example, with the cursor at 300
  // and a step of 100, Shift+Right gives 300..400 with the cursor at 400.
  if (!geom_.hasSelection) {
    edgeDrag_ = false;
    BeginSelection(oldPos);
    anchor_ = oldPos;
    geom_.hasSelection = true;
    selecting_ = true;
    ExtendSelection(newPos);
    return;
  }
  // With the cursor on the start edge, the end becomes the anchor, so selection 200..500 and
  // Shift+Left by 100 give 100..500. Otherwise the anchor left by the previous gesture stays.
  if (oldPos == geom_.selStart) anchor_ = geom_.selEnd;
  selecting_ = true;
  ExtendSelection(newPos);
}

}  // namespace sonvale
