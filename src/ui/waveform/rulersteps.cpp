// Tick spacing of the time ruler, the sample ruler and the amplitude scale.
#include "ui/waveform/rulersteps.h"

#include <algorithm>
#include <cmath>

namespace sonvale {

// Worked example: spanMs 370 with 10 labels gives raw 37 and base 5. m climbs to 10, since 37 / 50
// is 0, and drops back to 1. The result is (37 / 5 + 1) x 5 = 40. A raw of 1 gives 2.
int64_t TimeRulerStepMs(double spanMs, int64_t maxLabels) {
  const int64_t raw = std::max<int64_t>(
      static_cast<int64_t>(spanMs / static_cast<double>(std::max<int64_t>(maxLabels, 1))), 1);
  // The base is 300 above 300000 ms per label, 60 above 60000, 5 above 1, and 1 otherwise.
  const int64_t base = raw > 300000 ? 300 : raw > 60000 ? 60 : raw > 1 ? 5 : 1;
  int64_t m = 1;
  while (raw / (base * m) > 0) m *= 10;
  if (m >= 10) m /= 10;
  // The next multiple of base x m strictly above raw. This is never raw itself.
  return (raw / (base * m) + 1) * base * m;
}

// raw 730 takes p through 5, 50, 500, 5000, then back to 500. The step is (730 + 250) / 500 x 500
// = 500. raw below 5 is kept as is, and 0 becomes 1.
int64_t SampleRulerStep(int64_t visibleLength, int64_t maxLabels) {
  const int64_t raw = visibleLength / std::max<int64_t>(maxLabels, 1);
  int64_t p = 5;
  while (raw / p > 0) p *= 10;
  int64_t step = raw;
  if (p >= 50) {
    p /= 10;
    step = ((raw + p / 2) / p) * p;
  }
  return std::max<int64_t>(step, 1);
}

// A minimum of 37.5 returns 50.
int64_t OneTwoFiveStep(double minimum) {
  // Up to 5 x 10^17, which any count of frames or microseconds stays below.
  for (int64_t decade = 1; decade <= 100'000'000'000'000'000; decade *= 10) {
    for (const int64_t digit : {1, 2, 5}) {
      if (static_cast<double>(digit * decade) >= minimum) return digit * decade;
    }
  }
  return 500'000'000'000'000'000;
}

TAmplitudeTicks AmplitudeTicks(int64_t span, int64_t halfText, double vZoom) {
  TAmplitudeTicks ticks;
  if (span <= 4 * halfText || halfText <= 0 || vZoom <= 0.0) return ticks;
  // r is the ticks per side, at least 2, with about six half-lines of text per tick.
  const int64_t r = std::max<int64_t>(span / (6 * halfText), 2);
  const double fullScale = 1.0 / vZoom;  // the amplitude at the full-scale line
  const double t = fullScale / static_cast<double>(r);
  // e makes u = t / 10^e at most 1. For t = 0.2: round(log10 0.2) = -1, u = 2, so e becomes 0 and
  // u 0.2.
  int64_t e = t >= 1.0 ? RoundEven(std::log10(t)) + 1 : RoundEven(std::log10(t));
  double u = t / std::pow(10.0, static_cast<double>(e));
  if (u > 1.0) {
    ++e;
    u /= 10.0;
  }
  const double unit = std::pow(10.0, static_cast<double>(e));
  // The step is the first of 0.1, 0.25, 0.5 or 1 unit at or above t. With vZoom 1, span 200 and
  // halfText 6: r = 5, step 0.25, count 4, pixels 50.
  double step = u <= 0.1 ? 0.1 * unit : u <= 0.25 ? 0.25 * unit : u <= 0.5 ? 0.5 * unit : unit;
  int64_t count = RoundEven(fullScale / step);
  while (count > r) {
    step *= 1.5;
    count = RoundEven(fullScale / step);
  }
  ticks.shown = true;
  ticks.step = step;
  ticks.count = count;
  ticks.pixels = static_cast<double>(span) / (fullScale / step);
  return ticks;
}

}  // namespace sonvale
