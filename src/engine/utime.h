// Time text and the stopwatch.
//
// Durations and positions in time are int64 milliseconds. Pure functions: any thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/textformat.h"  // EConvertError

namespace sonvale {

// "hh:mm:ss.zzz": at least two digits of hours (more when needed, no day field), minutes, seconds and three
// digits of milliseconds. A negative count gives the text of its magnitude with a leading "-".
std::string MsToTimeText(int64_t ms);

// Parses "hours:minutes:seconds.fraction" into milliseconds (64-bit, no range check on the fields).
// Hours, minutes and seconds are 32-bit integers that may have leading blanks and a sign; the fraction is
// decimal digits of a second (".5" is 500 ms, ".25" 250 ms, ".1234" rounds to 123 ms) and counts with the
// sign of the seconds ("-1.5" is -1500 ms). Anything else raises EConvertError
// "'<part>' is not a valid integer value".
int64_t TimeTextToMs(const std::string& text);

// A duration as a clock reading "hh:nn:ss" (hours wrap at 24), as progress displays show elapsed and
// remaining time.
std::string ClockText(int64_t ms);

// The remaining time of an operation at `perMille` progress after `elapsedMs`:
// elapsed * (1000 - (p + 1)) / (p + 1).
int64_t RemainingMs(int64_t elapsedMs, int perMille);

// A monotonic high-resolution counter reading, in nanoseconds.
int64_t CounterNow();
// Whole milliseconds elapsed since an earlier CounterNow reading.
int64_t CounterElapsedMs(int64_t start);

}  // namespace sonvale
