// TBiquadViz: draws the magnitude response of a biquad filter from its type, frequency, Q and gain, with the
// frequency axis from 0 to half the sample rate and a dB scale that follows the curve.
#pragma once

#include <QRect>
#include <vector>

#include "dsp/biquad.h"

class QPainter;

namespace sonvale {

class TBiquadViz {
 public:
  static constexpr int kPoints = 512;

  void SetSampleRate(int rate) { rate_ = rate; }
  int SampleRate() const { return rate_; }
  // The coefficients and the 512 levels of the response (dB, −200 where it is zero).
  void Compute(int type, int gainDb, double q, double frequency);
  void Draw(QPainter& painter, const QRect& rect) const;
  bool Computed() const { return computed_; }
  const TBiquadCoefficients& Coefficients() const { return c_; }
  const std::vector<double>& Levels() const { return levels_; }
  // The dB at the top and at the bottom of the plot: top is the larger of +10 and the highest level; bottom
  // is −100 for the pass and stop types, and the smaller of −10 and the lowest level for peak and shelves.
  int Top() const;
  int Bottom() const;

 private:
  int rate_ = 44100;
  int type_ = 0;
  TBiquadCoefficients c_;
  std::vector<double> levels_;
  bool computed_ = false;
};

}  // namespace sonvale
