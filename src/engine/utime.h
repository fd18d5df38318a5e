// Time text and the stopwatch.
//
// Durations and positions in time are int64 milliseconds. Pure functions: any thread.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace sonvale {

// A text that should hold an integer does not; the message names the offending part.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "hh:mm:ss.zzz": at least two digits of hours (more when needed, no day field), minutes, seconds and three
// digits of milliseconds. A negative count gives the text of its magnitude with a leading "-".
std::string MsToTimeText(int64_t ms);

// Parses "hours:minutes:seconds.milliseconds" into milliseconds (64-bit, no range check on the fields).
// Each part is a 32-bit integer that may have leading blanks and a sign; anything else raises EConvertError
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
