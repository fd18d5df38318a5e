// TBarsForm: an effect dialog of horizontal track bars, one per parameter, each with a box that shows and
// takes position ÷ 10 in the parameter's unit, and "Reset", "Bypass" and "Preview". The dynamics dialogs and
// the declicker are made of it.
#pragma once

#include <vector>

#include "ui/dialogs/effects/compressorviz.h"
#include "ui/dialogs/effects/effectform.h"

namespace sonvale {

class TPlotImage;

// One bar: its caption, its range of positions, where it starts and where Reset puts it, and the unit of its
// value.
struct TBarRange {
  const char* caption;
  int min;
  int max;
  int initial;
  int reset;
  TParamUnit unit = TParamUnit::None;
};

class TBarsForm : public TEffectForm {
  Q_OBJECT

 public:
  // The bar of row i has tag i and is named b<i+1>Bar, its box Edit<i+1>.
  TBarsForm(QWidget* parent, const QString& caption, std::vector<TBarRange> bars);
  int Count() const { return static_cast<int>(rows_.size()); }
  // The bars' positions, row 0 first. Load takes as many as it is given, up to Count(), each clamped to its
  // bar's range.
  void Load(const std::vector<int>& positions);
  std::vector<int> Value() const;
  // The position of the bar with this tag.
  int Position(int tag) const;
  QSlider* Bar(int tag) const { return rows_[static_cast<size_t>(tag)].bar; }
  TParamSpinBox* Edit(int tag) const { return rows_[static_cast<size_t>(tag)].edit; }
  // Every bar to its reset position; each change reaches the effect as usual.
  void Reset();
  // The tags of the bars, for sending them all.
  std::vector<int> Tags() const;

 private:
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

// What "Dynamic Compressor" sets: its bars' positions and the look-ahead box.
struct TCompressorValue {
  std::vector<int> positions;
  bool lookAhead = false;
  bool operator==(const TCompressorValue&) const = default;
};

class Tcompsettings : public TBarsForm {
  Q_OBJECT

 public:
  explicit Tcompsettings(QWidget* parent = nullptr);
  void Load(const TCompressorValue& value);
  TCompressorValue Value() const;
  // "Look-Ahead Processing": kept hidden and unchecked, so the compressor works without delay.
  QCheckBox* LookAhead;
  // The transfer curve of the bars' threshold, knee, ratio and makeup, drawn above them.
  TPlotImage* Image() const { return image_; }
  const TCompressorViz& Viz() const { return viz_; }

 signals:
  // The user clicked the look-ahead box.
  void lookAheadClicked();

 private:
  void Redraw();

  TPlotImage* image_;
  TCompressorViz viz_;
};

class Tdcsettings : public TBarsForm {
  Q_OBJECT

 public:
  explicit Tdcsettings(QWidget* parent = nullptr);
};

}  // namespace sonvale
