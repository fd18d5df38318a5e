// TMainWindow's bottom panel: the selection fields in the scale mode's form, the Selection check box that
// applies them, the pick buttons, and the select commands that fill them.
#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>

#include "ui/mainwindow/mainwindow.h"
#include "ui/settings/settings.h"
#include "engine/textformat.h"
#include "ui/dialogs/edit/timefield.h"
#include "engine/utime.h"
#include "ui/waveform/waveview.h"
#include "engine/wavfile.h"

namespace sonvale {

namespace {

// The time mask has three digits of hours; a time text has two or more, so it is right-aligned into it.
constexpr int kFieldLength = 13;

void SetFieldText(QLineEdit& field, const QString& text) {
  field.setText(field.inputMask().isEmpty() ? text : text.rightJustified(kFieldLength, ' '));
}

// The frame a field names, in the scale mode's form; raises the conversion error of a malformed text.
int64_t FieldMs(const QLineEdit& field) {
  return TimeTextToMs(TimeEditText(field));
}

int64_t FieldFrame(const QLineEdit& field) {
  return TextToInt(field.text().trimmed().toStdString());
}

}  // namespace

void TMainWindow::SetFieldMasks() {
  for (QLineEdit* field : {selstart_, selstop_}) {
    const QString text = field->text();
    if (config.selectiontype == 0) {
      SetupTimeEdit(*field, QString());
      field->setValidator(nullptr);
    } else {
      field->setInputMask(QString());
      field->setValidator(DigitsOnly(field));
      field->setMaxLength(12);
    }
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setFixedWidth(QFontMetrics(field->font()).horizontalAdvance(QString(kFieldLength, '0')) + 12);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

QString TMainWindow::PositionZeroText() const {
  return config.selectiontype != 0 ? "0" : QString::fromStdString(MsToTimeText(0)).rightJustified(kFieldLength, ' ');
}

QString TMainWindow::PositionText(TMDIChild& child, int64_t frame) const {
  if (config.selectiontype != 0) return QString::number(frame);
  // Right-aligned into the mask's three digits of hours.
  return QString::fromStdString(MsToTimeText(child.View().SamplesToMs(frame))).rightJustified(kFieldLength, ' ');
}

void TMainWindow::ShowSelection(bool selected, qint64 start, qint64 stop) {
  const QSignalBlocker quiet(sel_);
  sel_->setChecked(selected);
  TMDIChild* child = ActiveChild();
  if (!selected || child == nullptr) return;
  SetFieldText(*selstart_, PositionText(*child, start));
  SetFieldText(*selstop_, PositionText(*child, stop));
}

void TMainWindow::SelectionBoxClicked() {
  TMDIChild* child = ActiveChild();
  if (child == nullptr) return;
  Twavefile& doc = child->Document();
  if (!doc.Ready || doc.Length <= 0) return;
  TWaveView& view = child->View();
  const bool selected = sel_->isChecked();
  if (config.selectiontype != 0) {
    const int64_t start = FieldFrame(*selstart_);
    int64_t stop = FieldFrame(*selstop_);
    if (stop >= doc.Length) stop = doc.Length - 1;
    SetFieldText(*selstop_, QString::number(stop));
    view.SetSelection(selected, start, stop);
  } else {
    const int64_t startMs = FieldMs(*selstart_);
    int64_t stopMs = FieldMs(*selstop_);
    if (view.MsToSamples(stopMs) >= doc.Length) stopMs = view.SamplesToMs(doc.Length - 1);
    SetFieldText(*selstop_, QString::fromStdString(MsToTimeText(stopMs)));
    view.SetSelectionMs(selected, startMs, stopMs);
  }
  view.setFocus();
}

void TMainWindow::PickStart() {
  if (TMDIChild* child = ActiveChild()) SetFieldText(*selstart_, PositionText(*child, child->View().CursorPos()));
}

void TMainWindow::PickStop() {
  if (TMDIChild* child = ActiveChild()) SetFieldText(*selstop_, PositionText(*child, child->View().CursorPos()));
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
  SetFieldText(*selstart_, PositionText(*child, start));
  SetFieldText(*selstop_, PositionText(*child, stop));
  // The frames themselves, not the fields read back: a time field holds whole milliseconds, and reading it
  // back could stop short of the last frame (Select All, Delete would leave a few frames behind).
  sel_->setChecked(true);
  view.SetSelectionNotify(true, start, stop);
  view.setFocus();
  // Selecting from the cursor to the end leaves the cursor where it was.
  if (range == TSelectRange::FromEnd) view.SetCursorPos(cursor);
}

}  // namespace sonvale
