// The ruler's labelled ticks for one view: where each tick lies, its text and where that text starts. Pure
// layout over a text-width measure, no drawing, so that what the ruler will show can be checked before it is
// drawn. User-interface thread only (texts are QStrings in the current locale).
//
// Time ruler: ticks whole milliseconds apart (rulersteps' TimeRulerStepMs) while labels fall at least 1 ms
// apart; closer in, ticks lie 1, 2 or 5 x 10^k microseconds apart (at least one and a half label widths),
// between frames where they fall, and their labels gain the digits that step needs ("00:00:01.0125"). Sample
// ruler: frame numbers a round number of frames apart; at the zoom where samples are drawn as points the step
// is 1, 2, 5, 10 ... frames and labels may lie closer (two label widths from tick to tick rather than four).
// A label is centred on its tick, but the label of a visible tick never starts left of the view. Labels of
// one ruler are distinct and never overlap.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/viewgeometry.h"

namespace sonvale {

struct TRulerTick {
  int x = 0;     // the tick's column
  int left = 0;  // where its label starts
  QString text;
};

struct TRulerTicks {
  std::vector<TRulerTick> ticks;  // from the left
  double minorPixels = 0.0;       // the distance of the nine small ticks between two labelled ones
};

// The ticks of a ruler `drawWidth` columns wide over `view` of a document of `length` frames at `rate`
// frames per second; `time` chooses the time ruler over the sample ruler. Nothing for an empty view.
TRulerTicks RulerTicks(const TViewGeometry& view, int32_t rate, int64_t length, bool time, int drawWidth,
                       const std::function<int(const QString&)>& textWidth);

}  // namespace sonvale
