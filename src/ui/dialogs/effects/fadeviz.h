// TFadeViz: draws a fade's gain curve, computed by the same fade routine that fades the audio, on a linear
// gain scale (0 at the bottom of the plot, 1 at its top), one point per pixel column of the plot.
#pragma once

#include <QRect>
#include <vector>

class QPainter;

namespace sonvale {

class TFadeViz {
 public:
  // The gains for a drawing `width` pixels wide (the plot is 38 pixels narrower); direction +1 fades in.
  void Compute(int curve, int direction, int width);
  void Draw(QPainter& painter, const QRect& rect) const;
  bool Computed() const { return computed_; }
  // Gain of each pixel column of the plot.
  const std::vector<float>& Gains() const { return gains_; }

 private:
  std::vector<float> gains_;
  bool computed_ = false;
};

}  // namespace sonvale
