// Markers as chapters: ID3v2 `CHAP` frames in MP3, `CHAPTERnnn` comments in Ogg Vorbis, Opus and FLAC, and
// the chapter track of M4A.
#pragma once

#include <cstdint>
#include <string>

#include "tags/markerlist.h"

namespace sonvale {

// The chapters FFmpeg finds in `fileName`, at `sampleRate`: a chapter with an end of its own is a region,
// one that only starts (or ends where the next one starts, in formats that keep only starts) a marker.
// Throws std::runtime_error when the file does not open.
TMarkerList ReadChapterMarkers(const std::string& fileName, int32_t sampleRate);
// Writes the markers as the chapters of a finished file in the format `extension` names. Throws
// std::runtime_error.
void WriteChapterMarkers(const std::string& fileName, const std::string& extension, const TMarkerList& markers,
                         int32_t sampleRate);

}  // namespace sonvale
