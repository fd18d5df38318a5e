// FloatWaveFormat: the fields of the float record, for the rates and channel counts the program uses.
#include "dsp/waveformat.h"

#include <gtest/gtest.h>
#include <cstring>

namespace sonvale {
namespace {

// Each case satisfies blockAlign = channels * bits / 8 and bytesPerSecond = rate * blockAlign,
// e.g. 44100 * 2 * 4 = 352800.
TEST(FloatWaveFormat, FillsTheEighteenByteRecordForFloatSamples) {
  struct Case {
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint16_t blockAlign;
    uint32_t bytesPerSecond;
  };
  const Case cases[] = {{44100, 2, 32, 8, 352800}, {48000, 1, 32, 4, 192000}, {8000, 2, 64, 16, 128000}};
  for (const Case& c : cases) {
    TWaveFormatEx record;
    // Preset to a non-zero value so the check below proves FloatWaveFormat resets cbSize itself.
    record.cbSize = 99;
    EXPECT_EQ(FloatWaveFormat(c.rate, c.channels, c.bits, record), c.bytesPerSecond);
    EXPECT_EQ(record.wFormatTag, 3);
    EXPECT_EQ(record.nChannels, c.channels);
    EXPECT_EQ(record.nSamplesPerSec, c.rate);
    EXPECT_EQ(record.nBlockAlign, c.blockAlign);
    EXPECT_EQ(record.wBitsPerSample, c.bits);
    EXPECT_EQ(record.nAvgBytesPerSec, c.bytesPerSecond);
    EXPECT_EQ(record.cbSize, 0);
  }
}

TEST(FloatWaveFormat, RecordHasTheLittleEndianWireLayout) {
  TWaveFormatEx record;
  FloatWaveFormat(44100, 2, 32, record);
  unsigned char bytes[18];
  // Takes the first 18 bytes of the record as laid out in memory and compares them with the
  // expected byte table.
  std::memcpy(bytes, &record, sizeof bytes);
  const unsigned char expected[18] = {3, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x20, 0x62, 0x05, 0, 8, 0, 32, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

}  // namespace
}  // namespace sonvale
