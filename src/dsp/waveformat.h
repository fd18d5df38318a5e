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

// The 40-byte extensible record the sound output takes: the basic record (tag 0xFFFE, extra size 22), the
// valid bits, the speaker mask and the sub-format GUID.
#pragma pack(push, 1)
struct TWaveFormatExtensible {
  TWaveFormatEx Format;
  uint16_t wValidBitsPerSample = 0;
  uint32_t dwChannelMask = 0;
  uint8_t SubFormat[16] = {};
};
#pragma pack(pop)
static_assert(sizeof(TWaveFormatExtensible) == 40);

// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, {00000003-0000-0010-8000-00AA00389B71}, in its little-endian byte layout.
inline constexpr uint8_t kSubtypeIeeeFloat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                  0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Fills `record` for IEEE floating-point samples (tag 3, block align = channels * (bits div 8), bytes per
// second = rate * block align, extra size 0) and returns the bytes per second.
uint32_t FloatWaveFormat(uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                         TWaveFormatEx& record);

}  // namespace sonvale
