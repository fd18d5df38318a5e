// Label files: the plain text list of markers and regions that audio editors exchange.
//
// One line per marker: START<TAB>END<TAB>NAME, the times in seconds with a '.' decimal point whatever the
// locale; a point has START = END. Lines that begin with '\' carry a label's frequency range in some editors
// and are skipped, as are blank lines; CRLF line ends are accepted. Positions are frames at `sampleRate`,
// rounded to the nearest frame. No Qt; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "tags/markerlist.h"

namespace sonvale {

// The markers `text` lists. Throws std::runtime_error naming the first line (from 1) that is not a label:
// a field that is not a number of seconds, a negative time, or an end before its start.
TMarkerList ParseLabels(const std::string& text, int32_t sampleRate);
// The text of `markers`, six decimals per time, one line each ending in '\n'. A line break in a name would
// start a new label, so it becomes a space.
std::string FormatLabels(const TMarkerList& markers, int32_t sampleRate);

// ParseLabels of the file `path`; throws std::runtime_error naming the file when it cannot be read or is
// not a label file.
TMarkerList ReadLabelFile(const std::string& path, int32_t sampleRate);
// Writes FormatLabels into `path` through a temporary file beside it that replaces it only when complete.
// Throws std::runtime_error naming the file when it cannot be written.
void WriteLabelFile(const std::string& path, const TMarkerList& markers, int32_t sampleRate);

}  // namespace sonvale
