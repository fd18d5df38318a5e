// The downmix coefficients per channel layout and the mixing loop.
#include "engine/downmix.h"

namespace sonvale {
namespace {

// Rows for 3 to 8 file channels, eight (left, right) pairs each.
constexpr float kCoefficients[6][8][2] = {
    {{0.5858f, 0.0f}, {0.0f, 0.5858f}, {0.4142f, 0.4142f}},
    {{0.4226f, 0.0f}, {0.0f, 0.4226f}, {0.3660f, 0.2114f}, {0.2114f, 0.3660f}},
    {{0.6510f, 0.0f}, {0.0f, 0.6510f}, {0.4600f, 0.4600f}, {0.5636f, 0.3254f}, {0.3254f, 0.5636f}},
    {{0.5290f, 0.0f},
     {0.0f, 0.5290f},
     {0.3741f, 0.3741f},
     {0.3741f, 0.3741f},
     {0.4582f, 0.2645f},
     {0.2645f, 0.4582f}},
    {{0.4553f, 0.0f},
     {0.0f, 0.4553f},
     {0.3220f, 0.3220f},
     {0.3220f, 0.3220f},
     {0.2788f, 0.2788f},
     {0.3943f, 0.2277f},
     {0.2277f, 0.3943f}},
    {{0.3886f, 0.0f},
     {0.0f, 0.3886f},
     {0.2748f, 0.2748f},
     {0.2748f, 0.2748f},
     {0.3366f, 0.1943f},
     {0.1943f, 0.3366f},
     {0.3366f, 0.1943f},
     {0.1943f, 0.3366f}},
};

}  // namespace

void DownmixCoefficients(int channels, int channel, float& left, float& right) {
  left = kCoefficients[channels - 3][channel][0];
  right = kCoefficients[channels - 3][channel][1];
}

int64_t Downmix(float* buffer, int fileChannels, int64_t frames) {
  const auto& row = kCoefficients[fileChannels - 3];
  for (int64_t f = 0; f < frames; ++f) {
    const float* in = buffer + f * fileChannels;
    float left = 0.0f;
    float right = 0.0f;
    for (int k = 0; k < fileChannels; ++k) {
      left += in[k] * row[k][0];
      right += in[k] * row[k][1];
    }
    // The output never overtakes the input: frame f is written at 2f, read from f * fileChannels >= 3f.
    buffer[2 * f] = left;
    buffer[2 * f + 1] = right;
  }
  return 2 * frames;
}

}  // namespace sonvale
