// Float samples to integer PCM for the encoders.
#pragma once

#include <cstdint>

namespace sonvale {

enum TPcmFormat { kPcm16 = 2, kPcm24 = 4 };

// Converts `samples` floats (full scale +-1.0) to little-endian signed PCM: format 2 writes 16-bit words,
// format 4 packed 24-bit (3 bytes each). Out-of-range samples saturate; rounding is to nearest.
void convertFromFloat(const float* input, void* output, int format, int64_t samples);

}  // namespace sonvale
