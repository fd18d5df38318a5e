// TLoudnessReadings: the lines of the loudness dialog that say what the effect will act on: the measured
// loudness of the selection (or of the whole document) and the sample peak the result will have at the
// chosen target, or a warning when that peak lies above full scale.
//
// TLoudnessReadingRun measures while the dialog is open, off the user-interface thread, and hands the
// reading to the lines when it arrives.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "effects/loudnessmeasure.h"

class QLabel;

namespace sonvale {

class Twavefile;

class TLoudnessReadings : public QWidget {
  Q_OBJECT

 public:
  explicit TLoudnessReadings(QWidget* parent = nullptr);

  // "Measuring..." until ShowReading.
  void ShowMeasuring();
  // The measure's result; nothing when the audio could not be read.
  void ShowReading(const std::optional<TLoudnessReading>& reading);
  // Nothing to measure: the lines are hidden.
  void Clear();
  // The target loudness in LUFS, which sets the peak after.
  void SetTarget(double lufs);

  QLabel* MeasuredLabel() const { return measured_; }
  // "Peak after: ...": empty until there is a peak, hidden while the warning shows.
  QLabel* PeakLabel() const { return peak_; }
  // "The result will clip: ...": shown instead of the peak above full scale.
  QLabel* ClipWarning() const { return clip_; }

 private:
  void ShowPeak();
  QString Decibels(double value) const;

  QLabel* measured_;
  QLabel* peak_;
  QLabel* clip_;
  std::optional<TLoudnessReading> reading_;
  double target_ = 0.0;
};

// While it lives, measures what the loudness effect will act on in `document` (the selection when
// `hasSelection`, otherwise everything; the channels the effect changes) and shows it on `readings`. Its end
// stops the measure without waiting for more than one block, and a reading still on its way is dropped.
class TLoudnessReadingRun {
 public:
  TLoudnessReadingRun(TLoudnessReadings& readings, Twavefile* document, bool hasSelection);
  ~TLoudnessReadingRun();
  TLoudnessReadingRun(const TLoudnessReadingRun&) = delete;
  TLoudnessReadingRun& operator=(const TLoudnessReadingRun&) = delete;

 private:
  // Receives the reading on the user-interface thread; declared first, so it goes after the measure.
  std::unique_ptr<QObject> receiver_;
  std::unique_ptr<TLoudnessMeasure> measure_;
};

}  // namespace sonvale
