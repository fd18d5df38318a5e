// The dialogs of the level effects: "Normalization", "Change Volume" and "Loudness". None previews; the
// effect takes the dialog's value after the dialog closed with Apply.
#pragma once

#include "ui/dialogs/effects/effectform.h"
#include "ui/dialogs/effects/loudnessreadings.h"

class QCheckBox;
class QSlider;

namespace sonvale {

// A form with one "PercentBar" and its value box "percentEdit", shown as `format` says. A gain in percent
// can also be set in decibels, in a second box "decibelEdit" beside the first. The form's value is the bar's
// position (Load clamps it to the bar's range).
class TPercentForm : public TEffectForm {
  Q_OBJECT

 public:
  enum class TDecibels { Without, With };
  TPercentForm(QWidget* parent, const QString& caption, const QString& label, int min, int max, int position,
               TParamFormat format, TDecibels decibels = TDecibels::Without);
  void Load(int position);
  int Value() const;
  QSlider* PercentBar() const { return bar_; }
  TParamSpinBox* PercentEdit() const { return edit_; }
  // The gain in decibels; nullptr where the form has none.
  TParamSpinBox* DecibelEdit() const { return decibels_; }

 protected:
  QSlider* bar_;
  TParamSpinBox* edit_;
  TParamSpinBox* decibels_ = nullptr;
};

// What "Normalization" sets: the target in percent of full scale and its two boxes.
struct TNormalizeValue {
  int percent = 95;
  bool removeDc = false;
  bool independent = false;
  bool operator==(const TNormalizeValue&) const = default;
};

class Tnormalizesettings : public TPercentForm {
  Q_OBJECT

 public:
  explicit Tnormalizesettings(QWidget* parent = nullptr);
  void Load(const TNormalizeValue& value);
  TNormalizeValue Value() const;
  QCheckBox* dcoffset;
  QCheckBox* individual;
};

class Tamplifysettings : public TPercentForm {
  Q_OBJECT

 public:
  explicit Tamplifysettings(QWidget* parent = nullptr);
};

// The target loudness, and under it what the effect will act on: its measured loudness and the peak the
// result will have at the target (see TLoudnessReadingRun).
class Tloudnesssettings : public TPercentForm {
  Q_OBJECT

 public:
  explicit Tloudnesssettings(QWidget* parent = nullptr);
  TLoudnessReadings* Readings() const { return readings_; }

 private:
  TLoudnessReadings* readings_;
};

}  // namespace sonvale
