// TMainWindow's side of the bottom panel: what its selection fields, Selection check box and pick buttons do
// to the active document, and the select commands that fill them.
#include "engine/utime.h"
#include "engine/wavfile.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/settings/settings.h"
#include "ui/waveform/waveview.h"

namespace sonvale {

void TMainWindow::SetFieldMasks() {
  bottom_->SetScaleMode(config.selectiontype);
}

QString TMainWindow::PositionZeroText() const {
  return bottom_->ZeroText();
}

QString TMainWindow::PositionText(TMDIChild& child, int64_t frame) const {
  if (config.selectiontype != 0) return QString::number(frame);
  return TBottomPanel::TimeFieldText(child.View().SamplesToMs(frame));
}

void TMainWindow::ShowSelection(bool selected, qint64 start, qint64 stop) {
  bottom_->SetSelected(selected);
  TMDIChild* child = ActiveChild();
  if (!selected || child == nullptr) return;
  bottom_->SetStartText(PositionText(*child, start));
  bottom_->SetStopText(PositionText(*child, stop));
}

void TMainWindow::SelectionBoxClicked() {
  TMDIChild* child = ActiveChild();
  if (child == nullptr) return;
  Twavefile& doc = child->Document();
  if (!doc.Ready || doc.Length <= 0) return;
  TWaveView& view = child->View();
  const bool selected = bottom_->Selected();
  if (config.selectiontype != 0) {
    const int64_t start = bottom_->StartFrame();
    int64_t stop = bottom_->StopFrame();
    if (stop >= doc.Length) stop = doc.Length - 1;
    bottom_->SetStopText(QString::number(stop));
    view.SetSelection(selected, start, stop);
  } else {
    const int64_t startMs = bottom_->StartMs();
    int64_t stopMs = bottom_->StopMs();
    if (view.MsToSamples(stopMs) >= doc.Length) stopMs = view.SamplesToMs(doc.Length - 1);
    bottom_->SetStopText(QString::fromStdString(MsToTimeText(stopMs)));
    view.SetSelectionMs(selected, startMs, stopMs);
  }
  view.setFocus();
}

void TMainWindow::PickStart() {
  if (TMDIChild* child = ActiveChild())
    bottom_->SetStartText(PositionText(*child, child->View().CursorPos()));
}

void TMainWindow::PickStop() {
  if (TMDIChild* child = ActiveChild()) bottom_->SetStopText(PositionText(*child, child->View().CursorPos()));
}

void TMainWindow::SelectRange(TSelectRange range) {
  TMDIChild* child = ActiveChild();
  if (child == nullptr) return;
  const Twavefile& doc = child->Document();
  if (!doc.Ready || doc.Length <= 0) return;
  TWaveView& view = child->View();
  const int64_t cursor = view.CursorPos();
  const int64_t start = range == TSelectRange::FromEnd ? cursor : 0;
  const int64_t stop = range == TSelectRange::FromBeginning ? cursor : doc.Length - 1;
  bottom_->SetStartText(PositionText(*child, start));
  bottom_->SetStopText(PositionText(*child, stop));
  // The frames themselves, not the fields read back: a time field holds whole milliseconds, and reading it
  // back could stop short of the last frame (Select All, Delete would leave a few frames behind).
  bottom_->SetSelected(true);
  view.SetSelectionNotify(true, start, stop);
  view.setFocus();
  // Selecting from the cursor to the end leaves the cursor where it was.
  if (range == TSelectRange::FromEnd) view.SetCursorPos(cursor);
}

}  // namespace sonvale
