// The markers and regions of a file as info shows them: one text row each, or two JSON lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tags/markerlist.h"

namespace sonvale::cli {

// One row per marker and region, in order of place: "Marker: FRAME (TIME) NAME" and
// "Region: START (TIME) - END (TIME) NAME", the end excluded, times at `sampleRate` as hh:mm:ss.zzz. A line
// break in a name shows as \n, so that every row stays one line; a name that is empty leaves no trailing
// space. Pure.
std::vector<std::string> MarkerRows(const TMarkerList& markers, int32_t sampleRate);

// The JSON members "markers" (objects with "position" and "name") and "regions" (objects with "start",
// "end" and "name"), positions in frames; both lists are there, empty, when there are none. Pure.
std::string MarkersJson(const TMarkerList& markers);

}  // namespace sonvale::cli
