// Markers in the chunks of WAV and AIFF files, written and read by this program's own chunk code.
//
// WAV: a `cue ` chunk of points and a `LIST` chunk of type `adtl` with a `labl` (the name) for each, and an
// `ltxt` (the length, purpose "rgn ") for each region. AIFF: a `MARK` chunk of points with Pascal-string
// names; a region is kept as a marker at its start. Positions are sample frames of the file.
#pragma once

#include <string>

#include "tags/markerlist.h"

namespace sonvale {

// Throw std::runtime_error for a file that cannot be read at all; damaged marker chunks are skipped.
TMarkerList ReadWavMarkers(const std::string& fileName);
TMarkerList ReadAiffMarkers(const std::string& fileName);
// Add the chunks to a finished file (replacing marker chunks it has), keeping everything else in it and
// its sizes right. Throw std::runtime_error.
void WriteWavMarkers(const std::string& fileName, const TMarkerList& markers);
void WriteAiffMarkers(const std::string& fileName, const TMarkerList& markers);

}  // namespace sonvale
