// The spacing of the time ruler, the sample ruler and the amplitude scale: how far apart the labelled ticks
// are for a given view. Pure functions, no drawing: any thread.
#pragma once

#include <cstdint>

#include "engine/viewgeometry.h"  // RoundEven

namespace sonvale {

// Milliseconds between labelled ticks of the time ruler for a view spanning `spanMs` milliseconds with room
// for `maxLabels` labels (taken as 1 when smaller): 1, 2, 5 ms ... steps, then whole minutes and five-minute
// multiples for long views.
int64_t TimeRulerStepMs(double spanMs, int64_t maxLabels);

// Frames between labelled ticks of the sample ruler for `visibleLength` frames and `maxLabels` labels
// (taken as 1 when smaller): a round number of frames, at least 1.
int64_t SampleRulerStep(int64_t visibleLength, int64_t maxLabels);

// The smallest of 1, 2, 5, 10, 20, 50 ... that is at least `minimum`.
int64_t OneTwoFiveStep(double minimum);

// The amplitude scale of one lane: `span` pixels from the centre to the full-scale line, `halfText` half a
// text line in pixels, at vertical zoom `vZoom`.
struct TAmplitudeTicks {
  bool shown = false;   // false when the lane is too low for ticks (only the zero line is drawn)
  double step = 0.0;    // amplitude between ticks
  int64_t count = 0;    // ticks on each side of the zero line
  double pixels = 0.0;  // pixels between ticks
};
TAmplitudeTicks AmplitudeTicks(int64_t span, int64_t halfText, double vZoom);

}  // namespace sonvale
