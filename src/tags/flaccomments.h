// The Vorbis comment blocks of a FLAC file after the first. The tag library reads only the first block;
// FFmpeg and players read them all, so the fields of the others are part of what the file says.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sonvale {

// Each "NAME=value" comment of every VORBIS_COMMENT block after the first of the FLAC file `fileName`, in
// file order, as (name, value); empty when there are none, the file is no FLAC file or it cannot be read.
// A damaged block ends the reading. Never throws; any thread.
std::vector<std::pair<std::string, std::string>> LaterFlacComments(const std::string& fileName);

}  // namespace sonvale
