// Long WAV files. A RIFF header states the file's and the data's sizes in 32 bits, so a file past 4 GiB can
// not be described by one. Such a file is written as RF64 (EBU Tech 3306): "RF64" in place of "RIFF", the
// 64-bit sizes and the sample count in a "ds64" chunk right after "WAVE", and 0xFFFFFFFF in the 32-bit
// fields. The length of a save is not known when it starts, so the writer keeps the ds64 chunk's bytes free
// from the start as a "JUNK" chunk, which every WAV reader skips; at the end it becomes the ds64 chunk only
// when the sizes do not fit, and a file that fits stays a plain RIFF WAVE file.
#pragma once

#include <cstdint>

#include "encoders/outputfile.h"

namespace sonvale {

// Where the kept chunk starts (right after "RIFF", the size and "WAVE") and how long it is with its header:
// a ds64 chunk without a table.
inline constexpr int64_t kWaveReserveAt = 12;
inline constexpr int64_t kWaveReserveBytes = 36;
// The largest size a 32-bit RIFF field states; 0xFFFFFFFF itself means "see the ds64 chunk".
inline constexpr uint64_t kRiffSizeLimit = 0xFFFFFFFE;

// Writes the kept chunk as JUNK, after the 12-byte file header. Throws the write's failure.
void ReserveWaveHeader(TOutputFile& file);

// Completes the header of a finished WAV file that was written after ReserveWaveHeader and whose RIFF header
// was then written as if the kept chunk were not there: the RIFF size gets the kept chunk's bytes; when that
// size or the data chunk's is larger than `limit`, the file becomes RF64 with `frames` (per channel) as its
// sample count. True when it became RF64. Throws std::runtime_error when the file can not be read or written,
// or is not laid out that way.
bool CompleteWaveHeader(TOutputFile& file, uint64_t frames, uint64_t limit = kRiffSizeLimit);

}  // namespace sonvale
