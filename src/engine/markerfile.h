// Markers and regions in audio files: which formats keep them, reading them from a file and writing them
// into a finished one.
//
// WAV keeps both (`cue ` points named by `LIST`/`adtl` `labl` chunks, a region's length in an `ltxt` chunk),
// MP3 too (ID3v2 `CHAP` frames with start and end, under a `CTOC`). AIFF (`MARK`), Ogg Vorbis, Opus and FLAC
// (`CHAPTERnnn` comments) and M4A (a chapter track) keep only where each one starts: a region saved there
// comes back as a marker at its start. Positions are frames at the audio's own rate.
#pragma once

#include <cstdint>
#include <string>

#include "tags/markerlist.h"

namespace sonvale {

enum class TMarkerSupport {
  None,    // the format keeps no markers
  Starts,  // markers, and each region as a marker at its start
  Full,    // markers and regions
};

// What a file in the format named by `extension` (".wav", any case) keeps.
TMarkerSupport MarkerSupport(const std::string& extension);

// The markers and regions `fileName` holds, its audio decoded at `sampleRate`; empty when it holds none or
// its format keeps none. Damaged marker data is skipped, keeping what could be read. Never throws; any
// thread.
TMarkerList ReadFileMarkers(const std::string& fileName, int32_t sampleRate);

// Writes `markers` into `fileName`, a finished file in the format `extension` names, as far as the format
// keeps them (nothing for a format that keeps none). Throws std::runtime_error saying what failed (the file
// may then be damaged: write into a copy). Any thread.
void WriteFileMarkers(const std::string& fileName, const std::string& extension, const TMarkerList& markers,
                      int32_t sampleRate);

}  // namespace sonvale
