// How much of a RIFF (WAV) or IFF (AIFF) file the demuxer may see: its metadata chunks are read whole into
// memory, so a chunk that claims more bytes than the whole file holds would have FFmpeg allocate what the
// header says (gigabytes for a file of a few kilobytes). Such a chunk is taken as the file's damaged end.
// And how long its audio chunk says it is: FFmpeg measures such a file by the bytes that are there, so a file
// cut short would otherwise never be known as one.
#pragma once

#include <cstdint>
#include <string>

namespace sonvale {

// The offset at which `fileName` is to end for the demuxer: the start of the first chunk other than the
// audio data ("data", "SSND") whose size is larger than the file, else the file's size. -1 when the file is
// no RIFF/RF64/BW64 WAVE or FORM AIFF/AIFC file, or cannot be read. Reads only the chunk headers; any thread;
// never throws.
int64_t ReadableEnd(const std::string& fileName);

// The bytes of samples the audio chunk's header claims: the "data" chunk's size in a RIFF WAVE file, the
// "SSND" chunk's less its offset and block-size fields in an AIFF file. -1 when there is no such chunk, its
// size is a streaming writer's placeholder (0, or from 0x7F000000 up), the file is RF64/BW64 (whose size is
// elsewhere), no such file, or it cannot be read. Any thread; never throws.
int64_t ClaimedAudioBytes(const std::string& fileName);

}  // namespace sonvale
