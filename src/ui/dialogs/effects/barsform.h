// TBarsForm: an effect dialog of horizontal track bars, one per parameter, each with a read-only box showing
// position ÷ 10, and "Reset", "Bypass" and "Preview". The dynamics dialogs and the declicker are made of it.
#pragma once

#include <vector>

#include "ui/dialogs/effects/effectform.h"

namespace sonvale {

// One bar: its caption, its range of positions, where it starts and where Reset puts it.
struct TBarRange {
  const char* caption;
  int min;
  int max;
  int initial;
  int reset;
};

class TBarsForm : public TEffectForm {
  Q_OBJECT

 public:
  // The bar of row i has tag i and is named b<i+1>Bar, its box Edit<i+1>.
  TBarsForm(QWidget* parent, const QString& caption, std::vector<TBarRange> bars);
  int Count() const { return static_cast<int>(rows_.size()); }
  QSlider* Bar(int tag) const { return rows_[static_cast<size_t>(tag)].bar; }
  QLineEdit* Edit(int tag) const { return rows_[static_cast<size_t>(tag)].edit; }
  // Every bar to its reset position; each change reaches the effect as usual.
  void Reset();
  // The tags of the bars, for sending them all.
  std::vector<int> Tags() const;

 private:
  void RefreshEdits();

  std::vector<TBarRange> ranges_;
  std::vector<TParamRow> rows_;
};

class Tngsettings : public TBarsForm {
  Q_OBJECT

 public:
  explicit Tngsettings(QWidget* parent = nullptr);
};

class Tlimitersettings : public TBarsForm {
  Q_OBJECT

 public:
  explicit Tlimitersettings(QWidget* parent = nullptr);
};

class Tcompsettings : public TBarsForm {
  Q_OBJECT

 public:
  explicit Tcompsettings(QWidget* parent = nullptr);
  // "Look-Ahead Processing": kept hidden and unchecked, so the compressor works without delay.
  QCheckBox* LookAhead;
};

class Tdcsettings : public TBarsForm {
  Q_OBJECT

 public:
  explicit Tdcsettings(QWidget* parent = nullptr);
};

}  // namespace sonvale
