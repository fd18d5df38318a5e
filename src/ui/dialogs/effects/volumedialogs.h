// The dialogs of the level effects: "Normalization", "Change Volume" and "Loudness". None previews; the
// effect reads the controls after the dialog closed with Apply.
#pragma once

#include "ui/dialogs/effects/effectform.h"

class QCheckBox;
class QLineEdit;
class QSlider;

namespace sonvale {

// A form with one "PercentBar" and its read-only "percentEdit"; `show` turns a position into the box's text.
class TPercentForm : public TEffectForm {
  Q_OBJECT

 public:
  TPercentForm(QWidget* parent, const QString& caption, const QString& label, int min, int max, int position,
               std::function<QString(int)> show);
  QSlider* PercentBar() const { return bar_; }
  QLineEdit* PercentEdit() const { return edit_; }

 protected:
  QSlider* bar_;
  QLineEdit* edit_;
};

class Tnormalizesettings : public TPercentForm {
  Q_OBJECT

 public:
  explicit Tnormalizesettings(QWidget* parent = nullptr);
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
