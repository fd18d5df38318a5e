// FloatWaveFormat: fills the wave format record for interleaved float samples.
#include "dsp/waveformat.h"

namespace sonvale {

uint32_t FloatWaveFormat(uint32_t sampleRate, uint16_t channels, uint16_t bitsPerSample,
                         TWaveFormatEx& record) {
  record.wFormatTag = kWaveFormatIeeeFloat;
  record.nChannels = channels;
  record.nSamplesPerSec = sampleRate;
  record.wBitsPerSample = bitsPerSample;
  record.nBlockAlign = static_cast<uint16_t>(channels * (bitsPerSample / 8));
  record.nAvgBytesPerSec = sampleRate * record.nBlockAlign;
  record.cbSize = 0;
  return record.nAvgBytesPerSec;
}

}  // namespace sonvale
