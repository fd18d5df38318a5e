// The wave format record that describes sample data to writers and to the sound output: the classic 18-byte
// little-endian layout (tag, channels, rate, bytes per second, block align, bits, extra size).
#pragma once

#include <cstdint>

namespace sonvale {

inline constexpr uint16_t kWaveFormatIeeeFloat = 3;

#pragma pack(push, 1)
struct TWaveFormatEx {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
  uint16_t cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(TWaveFormatEx) == 18);

// Fills `record` for IEEE floating-point samples (tag 3, block align = channels * (bits div 8), bytes per
// second = rate * block align, extra size 0) and returns the bytes per second.
uint32_t FloatWaveFormat(uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                         TWaveFormatEx& record);

}  // namespace sonvale
