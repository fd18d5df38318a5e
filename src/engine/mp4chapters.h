// Chapters in an MP4 (M4A) file: a chapter track beside the audio, written by copying the file's streams
// into a new file with the chapters (FFmpeg writes the track; TagLib has no way to).
#pragma once

#include <cstdint>
#include <string>

#include "tags/markerlist.h"

namespace sonvale {

// Rewrites `fileName`, a finished MP4 file (".m4a" or ".mp4" by `extension`), with a chapter at the start of
// each marker and region of `markers` (positions in frames at `sampleRate`), keeping its audio packets as
// they are and its file-level metadata; the file's owner and permissions stay. The copy is made beside the
// file and renamed over it. Throws std::runtime_error (the file is then left as it was).
void WriteMp4Chapters(const std::string& fileName, const std::string& extension, const TMarkerList& markers,
                      int32_t sampleRate);

}  // namespace sonvale
