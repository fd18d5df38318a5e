// The sixteen fade curves and the fade applied over a block.
#include "dsp/fade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonvale {

const char* FadeCurveName(int curve) {
  static const char* const names[kFadeCurves] = {"Linear",
                                                 "Quarter of sine wave",
                                                 "Exponential sine wave",
                                                 "Half of sine wave",
                                                 "Logarithmic",
                                                 "Inverted parabola",
                                                 "Quadratic",
                                                 "Cubic",
                                                 "Square root",
                                                 "Cubic root",
                                                 "Parabola",
                                                 "Exponential",
                                                 "Inverted quarter of sine wave",
                                                 "Inverted half of sine wave",
                                                 "Double-exponential seat",
                                                 "Double-exponential sigmoid"};
  return curve >= 0 && curve < kFadeCurves ? names[curve] : "";
}

double FadeShape(int curve, double x) {
  constexpr double pi = std::numbers::pi;
  x = std::clamp(x, 0.0, 1.0);
  switch (curve) {
    case 0:
      return x;
    case 1:
      return std::sin(pi * x / 2);
    case 2:  // the quarter sine, bent exponentially
      return (std::exp(3 * std::sin(pi * x / 2)) - 1) / (std::exp(3.0) - 1);
    case 3:
      return (1 - std::cos(pi * x)) / 2;
    case 4:
      return std::log10(1 + 9 * x);
    case 5:
      return 1 - (1 - x) * (1 - x);
    case 6:
      return x * x;
    case 7:
      return x * x * x;
    case 8:
      return std::sqrt(x);
    case 9:
      return std::cbrt(x);
    case 10:  // a parabola through (0, 0) and (1, 1) with its vertex left of the range
      return 0.5 * x * x + 0.5 * x;
    case 11:
      return (std::exp(5 * x) - 1) / (std::exp(5.0) - 1);
    case 12:
      return 1 - std::cos(pi * x / 2);
    case 13:  // the half sine's inverse: steep at both ends, flat in the middle
      return std::acos(1 - 2 * x) / pi;
    case 14:  // seat: rises quickly, levels off at the middle, rises quickly again
      return x <= 0.5 ? std::pow(2 * x, 0.3) / 2 : 1 - std::pow(2 * (1 - x), 0.3) / 2;
    case 15:  // sigmoid: slow at both ends, steep in the middle
      return x <= 0.5 ? std::pow(2 * x, 4.0) / 2 : 1 - std::pow(2 * (1 - x), 4.0) / 2;
    default:
      return x;
  }
}

void fade_samples_f32(float* out, const float* in, int64_t frames, int channels, int direction,
                      int64_t position, int64_t length, int curve) {
  const double scale = length > 0 ? 1.0 / static_cast<double>(length) : 0.0;
  for (int64_t j = 0; j < frames; ++j) {
    const double at = static_cast<double>(direction >= 0 ? position + j : position - j);
    const float gain = static_cast<float>(FadeShape(curve, at * scale));
    for (int c = 0; c < channels; ++c) out[j * channels + c] = in[j * channels + c] * gain;
  }
}

}  // namespace sonvale
