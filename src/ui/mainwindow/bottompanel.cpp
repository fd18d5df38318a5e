// TBottomPanel: the selection, cursor and level groups, and the selection fields' two forms.
#include "ui/mainwindow/bottompanel.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <exception>

#include "engine/textformat.h"
#include "engine/utime.h"
#include "ui/dialogs/edit/timefield.h"
#include "ui/icons/commandicons.h"
#include "ui/waveform/vumeter.h"

namespace sonvale {

namespace {

// The time mask has three digits of hours; a time text has two or more, so it is right-aligned into it.
constexpr int kFieldLength = 13;

void SetFieldText(QLineEdit& field, const QString& text) {
  // A field without an input mask (frame mode) takes the text unchanged. A time field's text is
  // padded on the left to 13 characters to fill the three-digit hour mask: a 12-character time
  // text gets one leading space.
  field.setText(field.inputMask().isEmpty() ? text : text.rightJustified(kFieldLength, ' '));
}

}  // namespace

TBottomPanel::TBottomPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("BottomPanel");
  // Sets the panel's height; the group builders below do not change it.
  setFixedHeight(76);  // the level meter needs room for its dB scale under two rows of bars
  setFrameShape(QFrame::NoFrame);
  // The groups are added left to right. Only the levels group gets a stretch factor, so the meter
  // takes the spare width.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 2, 10, 4);
  CreateSelectionGroup(*row);
  CreateCursorGroup(*row);
  CreateLevelsGroup(*row);
}

void TBottomPanel::CreateSelectionGroup(QHBoxLayout& row) {
  auto* selection = new QGroupBox(this);
  selection->setObjectName("SelectionGroup");
  auto* selRow = new QHBoxLayout(selection);
  selRow->setContentsMargins(8, 4, 8, 4);
  sel_ = new QCheckBox(tr("Selection  "), selection);
  sel_->setObjectName("sel");
  sel_->setToolTip(tr("Selection On/Off"));
  sel_->setStatusTip(tr("Selection On/Off"));
  selstart_ = new QLineEdit(selection);
  selstart_->setObjectName("selstart");
  selstop_ = new QLineEdit(selection);
  selstop_->setObjectName("selstop");
  sellength_ = new QLineEdit(selection);
  sellength_->setObjectName("sellength");
  // The length is computed, never typed. Read-only with no focus, Tab skips it.
  sellength_->setReadOnly(true);
  sellength_->setFocusPolicy(Qt::NoFocus);
  sellength_->setToolTip(tr("Length of the selection"));
  auto makePick = [this, selection](const char* name) {
    auto* button = new QToolButton(selection);
    button->setObjectName(name);
    button->setToolTip(tr("Pick cursor position"));
    button->setStatusTip(tr("Pick cursor position"));
    button->setIcon(PickCursorIcon());
    button->setAutoRaise(true);
    return button;
  };
  pickStart_ = makePick("PickStartMS");
  pickStop_ = makePick("PickStopMS");
  selRow->addWidget(sel_);
  selRow->addWidget(new QLabel(tr("Begin:"), selection));
  selRow->addWidget(selstart_);
  selRow->addWidget(pickStart_);
  selRow->addSpacing(6);
  selRow->addWidget(new QLabel(tr("End:"), selection));
  selRow->addWidget(selstop_);
  selRow->addWidget(pickStop_);
  selRow->addSpacing(6);
  selRow->addWidget(new QLabel(tr("Length:"), selection));
  selRow->addWidget(sellength_);
  row.addWidget(selection);
  // clicked fires only on a user click, and only that applies the selection. toggled also fires on
  // programmatic setChecked, so the length follows either way.
  connect(sel_, &QCheckBox::clicked, this, &TBottomPanel::selectionApplied);
  connect(sel_, &QCheckBox::toggled, this, [this] { UpdateLength(); });
  connect(pickStart_, &QToolButton::clicked, this, &TBottomPanel::pickStartClicked);
  connect(pickStop_, &QToolButton::clicked, this, &TBottomPanel::pickStopClicked);
  for (QLineEdit* edit : {selstart_, selstop_}) {
    connect(edit, &QLineEdit::returnPressed, this, [this] {
      // Enter in a field applies it, as a click on the Selection box that turns it on.
      sel_->setChecked(true);
      emit selectionApplied();
    });
    connect(edit, &QLineEdit::textChanged, this, [this] { UpdateLength(); });
  }
}

void TBottomPanel::CreateCursorGroup(QHBoxLayout& row) {
  auto* cursor = new QGroupBox(tr("  Cursor  "), this);
  auto* cursorRow = new QHBoxLayout(cursor);
  cursorRow->setContentsMargins(8, 0, 8, 2);
  timedisplay_ = new QLabel("00:00:00.000", cursor);
  timedisplay_->setObjectName("timedisplay");
  timedisplay_->setToolTip(tr("Cursor position"));
  timedisplay_->setAlignment(Qt::AlignCenter);
  QFont bold = timedisplay_->font();
  bold.setBold(true);
  bold.setPixelSize(19);
  timedisplay_->setFont(bold);
  // The width is measured on the widest text, with three hour digits plus 8 pixels, so the label
  // keeps its size as the time grows.
  timedisplay_->setMinimumWidth(QFontMetrics(bold).horizontalAdvance("000:00:00.000") + 8);
  cursorRow->addWidget(timedisplay_);
  row.addWidget(cursor);
}

void TBottomPanel::CreateLevelsGroup(QHBoxLayout& row) {
  auto* levels = new QGroupBox(tr("  Levels  "), this);
  auto* levelsRow = new QHBoxLayout(levels);
  levelsRow->setContentsMargins(8, 2, 8, 4);
  meter_ = new TVUMeter(levels);
  meter_->setObjectName("VUMeter");
  meter_->setToolTip(tr("VU Meter: click to reset the held peak and the clip marks"));
  meter_->SetBackcolor(QColor(0, 0, 0));
  meter_->SetForecolor(QColor(99, 197, 84));
  meter_->SetShowlabels(true);  // the dB scale and the held peak
  levelsRow->addWidget(meter_);
  row.addWidget(levels, 1);
}

void TBottomPanel::UpdateLength() {
  sellength_->setText(sel_->isChecked() ? LengthText() : QString());
}

QString TBottomPanel::LengthText() const {
  // Mode 0 counts in milliseconds: start 1000 and stop 3500 give 2500. Other modes count inclusive
  // frames: start 10 and stop 19 give 10. A stop before the start gives an empty text.
  try {
    if (mode_ == 0) {
      const int64_t ms = StopMs() - StartMs();
      return ms >= 0 ? TimeFieldText(ms).trimmed() : QString();
    }
    const int64_t frames = StopFrame() - StartFrame() + 1;
    return frames > 0 ? QString::number(frames) : QString();
  } catch (const std::exception&) {
    // The text parsers throw on incomplete input, and the length then shows empty rather than
    // stopping the edit.
    return {};  // a field in the middle of being typed holds no position yet
  }
}

void TBottomPanel::SetScaleMode(int mode) {
  // mode_ is set first because UpdateLength below reads it to pick the units.
  mode_ = mode;
  for (QLineEdit* field : {selstart_, selstop_, sellength_}) {
    if (field == sellength_) {
      // The length field is never masked, since LengthText hands it trimmed, computed text.
      field->setInputMask(QString());
    } else if (mode == 0) {
      SetupTimeEdit(*field, QString());
      // In time mode the mask governs input, so a validator left from frame mode is removed.
      field->setValidator(nullptr);
    } else {
      field->setInputMask(QString());
      field->setValidator(DigitsOnly(field));
      field->setMaxLength(12);
    }
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Both modes use a fixed-pitch font and the width of 13 zeros plus 12 pixels, so the fields
    // keep one width when the mode changes.
    field->setFixedWidth(QFontMetrics(field->font()).horizontalAdvance(QString(kFieldLength, '0')) + 12);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  UpdateLength();
}

QString TBottomPanel::TimeFieldText(int64_t ms) {
  return QString::fromStdString(MsToTimeText(ms)).rightJustified(kFieldLength, ' ');
}

QString TBottomPanel::ZeroText() const {
  // The text of position zero in the current mode: "0" for frames, or the padded zero time.
  return mode_ != 0 ? "0" : TimeFieldText(0);
}

void TBottomPanel::SetStartText(const QString& text) {
  SetFieldText(*selstart_, text);
}

void TBottomPanel::SetStopText(const QString& text) {
  SetFieldText(*selstop_, text);
}

int64_t TBottomPanel::StartFrame() const {
  // The text is trimmed first because it may carry padding spaces from SetFieldText.
  return TextToInt(selstart_->text().trimmed().toStdString());
}

int64_t TBottomPanel::StopFrame() const {
  return TextToInt(selstop_->text().trimmed().toStdString());
}

int64_t TBottomPanel::StartMs() const {
  return TimeTextToMs(TimeEditText(*selstart_));
}

int64_t TBottomPanel::StopMs() const {
  return TimeTextToMs(TimeEditText(*selstop_));
}

void TBottomPanel::SetSelected(bool selected) {
  // The blocker stops toggled, so a selection set from outside is not echoed back. That is why the
  // length must be updated explicitly here.
  const QSignalBlocker quiet(sel_);
  sel_->setChecked(selected);
  UpdateLength();
}

bool TBottomPanel::Selected() const {
  return sel_->isChecked();
}

void TBottomPanel::SetSelectionEnabled(bool enabled) {
  // The length field is left out; being read-only and without focus, it needs no disabling.
  for (QWidget* widget : std::initializer_list<QWidget*>{sel_, selstart_, selstop_, pickStart_, pickStop_})
    widget->setEnabled(enabled);
}

}  // namespace sonvale
