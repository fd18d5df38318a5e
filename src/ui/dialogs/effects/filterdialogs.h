// The filter dialogs: "Biquad Filter" (type, frequency, Q and gain over the response drawing) and the
// "1/3 Octave Graphic Equalizer" (31 vertical bars, each with its gain in a box). Both preview.
#pragma once

#include <array>

#include "ui/dialogs/effects/biquadviz.h"
#include "ui/dialogs/effects/effectform.h"

class QComboBox;

namespace sonvale {

class TPlotImage;

// What "Biquad Filter" sets: the type (0..6, Low Pass to High Shelf), the frequency in Hz, Q in tenths and
// the gain in dB, as the controls hold them.
struct TFilterValue {
  int type = 0;
  int frequency = 3000;
  int qPosition = 7;
  int gain = 3;
  bool operator==(const TFilterValue&) const = default;
};

class Tfiltersettings : public TEffectForm {
  Q_OBJECT

 public:
  explicit Tfiltersettings(QWidget* parent = nullptr);
  // Load clamps each number to its control's range (the frequency to the document's rate, see SetSampleRate).
  void Load(const TFilterValue& value);
  TFilterValue Value() const;
  // The rate of the document being filtered: the drawing's axis, and the frequency bar ends at rate div 2
  // − 1.
  void SetSampleRate(int rate);
  QComboBox* TypeBox() const { return typeBox_; }
  const TParamRow& Fc() const { return fc_; }
  const TParamRow& Q() const { return q_; }
  const TParamRow& Gain() const { return gain_; }
  TPlotImage* Image() const { return image_; }
  const TBiquadViz& Viz() const { return viz_; }

 private:
  // Any of the four controls changed: which controls the type uses, the drawing, the effect.
  void Changed();
  void Compute();

  TPlotImage* image_;
  QComboBox* typeBox_;
  TParamRow fc_, q_, gain_;
  TBiquadViz viz_;
};

class Teqsettings : public TEffectForm {
  Q_OBJECT

 public:
  static constexpr int kBands = 31;
  // The bars' positions, -120..120, band 1 first (a band's gain is -(position / 10) dB).
  using TValue = std::array<int, kBands>;
  explicit Teqsettings(QWidget* parent = nullptr);
  void Load(const TValue& positions);
  TValue Value() const;
  // The bar of band k (1..31), its tag.
  QSlider* Bar(int band) const { return bars_[static_cast<size_t>(band - 1)]; }
  // The box under the bar of band k: the band's gain in dB, typed or following the bar.
  TParamSpinBox* Edit(int band) const { return edits_[static_cast<size_t>(band - 1)]; }
  // Every bar back to 0 dB.
  void Reset();

 private:
  std::array<QSlider*, kBands> bars_{};
  std::array<TParamSpinBox*, kBands> edits_{};
};

}  // namespace sonvale
