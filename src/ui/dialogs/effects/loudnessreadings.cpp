// TLoudnessReadings and the measure behind them.
#include "ui/dialogs/effects/loudnessreadings.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <cmath>

#include "engine/wavfile.h"

namespace sonvale {

TLoudnessReadings::TLoudnessReadings(QWidget* parent)
    : QWidget(parent), measured_(new QLabel(this)), peak_(new QLabel(this)), clip_(new QLabel(this)) {
  measured_->setObjectName(QStringLiteral("measuredLabel"));
  peak_->setObjectName(QStringLiteral("peakLabel"));
  clip_->setObjectName(QStringLiteral("clipWarning"));
  clip_->setStyleSheet(QStringLiteral("QLabel { color: #d02020; font-weight: bold; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(measured_);
  layout->addWidget(peak_);
  layout->addWidget(clip_);
  // The readings start hidden and hold no reading.
  Clear();
}

void TLoudnessReadings::Clear() {
  reading_.reset();
  hide();
}

void TLoudnessReadings::ShowMeasuring() {
  // The old reading is dropped, so ShowPeak empties the peak line while measuring.
  reading_.reset();
  measured_->setText(tr("Measuring..."));
  ShowPeak();
  show();
}

void TLoudnessReadings::ShowReading(const std::optional<TLoudnessReading>& reading) {
  reading_ = reading;
  // A missing reading means the audio could not be read; hasLoudness false means there was audio,
  // too quiet to give a level.
  if (!reading)
    measured_->setText(tr("Measured: the audio could not be read"));
  else if (!reading->hasLoudness)
    measured_->setText(tr("Measured: too quiet to measure"));
  else
    measured_->setText(tr("Measured: %1 LUFS").arg(Decibels(reading->lufs)));
  ShowPeak();
  show();
}

void TLoudnessReadings::SetTarget(double lufs) {
  target_ = lufs;
  ShowPeak();
}

QString TLoudnessReadings::Decibels(double value) const {
  const QString number = locale().toString(value, 'f', 1);
  // Only positive values get the locale's plus sign; negative numbers already carry their minus,
  // and 0.0 has no sign.
  return value > 0.0 ? locale().positiveSign() + number : number;
}

void TLoudnessReadings::ShowPeak() {
  // With no reading, or no peak figure for this target, `after` is empty and the peak line is
  // blank.
  const std::optional<double> after = reading_ ? reading_->PeakAfterDb(target_) : std::nullopt;
  const bool clips = after && *after > 0.0;
  if (clips) {
    // Rounded up, so that a peak just above full scale never reads as "+0.0".
    clip_->setText(tr("The result will clip: peak %1 dBFS").arg(Decibels(std::ceil(*after * 10.0) / 10.0)));
  } else {
    peak_->setText(after ? tr("Peak after: %1 dBFS").arg(Decibels(*after)) : QString());
  }
  // An empty peak line keeps its room, so the dialog does not grow when the reading arrives.
  peak_->setVisible(!clips);
  clip_->setVisible(clips);
}

TLoudnessReadingRun::TLoudnessReadingRun(TLoudnessReadings& readings, Twavefile* document, bool hasSelection)
    : receiver_(std::make_unique<QObject>()) {
  // With no document, no store or no audio there is nothing to measure: the readings are hidden
  // and measure_ stays null.
  if (document == nullptr || document->Store() == nullptr || document->Length <= 0) {
    readings.Clear();
    return;
  }
  const TSelection selection = document->View().Selection();
  // The selection is used only when the caller reports one and the view has one; otherwise the
  // whole document, frames 0 to Length.
  const TFrameRange range =
      hasSelection && selection.has ? selection.Range() : TFrameRange{0, document->Length};
  readings.ShowMeasuring();
  QObject* receiver = receiver_.get();
  TLoudnessReadings* shown = &readings;
  measure_ = std::make_unique<TLoudnessMeasure>(
      *document->Store(), document->FChannelMask, range,
      [receiver, shown](const std::optional<TLoudnessReading>& reading) {
        // The queued call runs ShowReading from the event loop of the receiver's thread, and the
        // lambda carries its own copy of the reading.
        QMetaObject::invokeMethod(
            receiver, [shown, reading] { shown->ShowReading(reading); }, Qt::QueuedConnection);
      });
}

TLoudnessReadingRun::~TLoudnessReadingRun() {
  measure_.reset();  // before the receiver, which drops a reading still queued for it
}

}  // namespace sonvale
