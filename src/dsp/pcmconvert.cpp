// Float to 16- and 24-bit integer PCM, clamped to full scale.
#include "dsp/pcmconvert.h"

#include <algorithm>
#include <cmath>

namespace sonvale {

void convertFromFloat(const float* input, void* output, int format, int64_t samples) {
  if (format == kPcm16) {
    auto* out = static_cast<int16_t*>(output);
    for (int64_t i = 0; i < samples; ++i) {
      // Scaling by 32768 and then clamping maps +1.0 to 32767 and -1.0 to -32768; 0.5 becomes
      // 16384.
      out[i] = static_cast<int16_t>(std::lrint(std::clamp(input[i] * 32768.0f, -32768.0f, 32767.0f)));
    }
  } else if (format == kPcm24) {
    auto* out = static_cast<uint8_t*>(output);
    for (int64_t i = 0; i < samples; ++i) {
      const int32_t v =
          static_cast<int32_t>(std::lrint(std::clamp(input[i] * 8388608.0f, -8388608.0f, 8388607.0f)));
      // Bytes go low to high, so -1.0 (v = -8388608) becomes 00 00 80 and 0.5 becomes 00 00 40;
      // `output` needs three bytes per sample, and any other format writes nothing.
      out[3 * i] = static_cast<uint8_t>(v);
      out[3 * i + 1] = static_cast<uint8_t>(v >> 8);
      out[3 * i + 2] = static_cast<uint8_t>(v >> 16);
    }
  }
}

}  // namespace sonvale
