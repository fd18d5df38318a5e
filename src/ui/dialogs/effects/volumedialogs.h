// The dialogs of the level effects: "Normalization", "Change Volume" and "Loudness". None previews; the
// effect takes the dialog's value after the dialog closed with Apply.
#pragma once

#include "ui/dialogs/effects/effectform.h"

class QCheckBox;
class QLineEdit;
class QSlider;

namespace sonvale {

// A form with one "PercentBar" and its read-only "percentEdit"; `show` turns a position into the box's text.
// Its value is the bar's position (Load clamps it to the bar's range).
class TPercentForm : public TEffectForm {
  Q_OBJECT

 public:
  TPercentForm(QWidget* parent, const QString& caption, const QString& label, int min, int max, int position,
               std::function<QString(int)> show);
  void Load(int position);
  int Value() const;
  QSlider* PercentBar() const { return bar_; }
  QLineEdit* PercentEdit() const { return edit_; }

 protected:
  QSlider* bar_;
  QLineEdit* edit_;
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

class Tloudnesssettings : public TPercentForm {
  Q_OBJECT

 public:
  explicit Tloudnesssettings(QWidget* parent = nullptr);
};

}  // namespace sonvale
