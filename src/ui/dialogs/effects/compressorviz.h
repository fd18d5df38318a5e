// TCompressorViz: draws the compressor's transfer curve, the output level over the input level of a steady
// signal, from −60 to 0 dBFS across. The curve is measured through the compressor routine itself (a steady
// level fed until its gain settles), so the drawing shows the gain the audio gets, knee and makeup included.
#pragma once

#include <QRect>
#include <vector>

class QPainter;

namespace sonvale {

class TCompressorViz {
 public:
  static constexpr int kLowDb = -60;  // the input at the left end and the output at the bottom
  static constexpr int kStepsPerDb = 2;

  // The curve for these settings: output levels for the inputs kLowDb, kLowDb + 1/kStepsPerDb, ..., 0 dB.
  void Compute(float thresholdDb, float kneeDb, float ratio, float makeupDb);
  void Draw(QPainter& painter, const QRect& rect) const;
  bool Computed() const { return !outputs_.empty(); }
  const std::vector<double>& Outputs() const { return outputs_; }
  // The output level of an input level (dB) within the drawn range, from the nearest point of the curve.
  double OutputAt(double inputDb) const;
  // The dB at the top of the plot: 0, or the highest output rounded up to a multiple of 10 dB.
  int Top() const;

 private:
  std::vector<double> outputs_;
};

}  // namespace sonvale
