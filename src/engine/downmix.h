// Mixing files of 3 to 8 channels down to stereo with fixed (left, right) coefficients per file channel.
#pragma once

#include <cstdint>

namespace sonvale {

inline constexpr int kMaxDownmixChannels = 8;

// The (to-left, to-right) coefficient of file channel `channel` in a file of `channels` channels (3..8).
void DownmixCoefficients(int channels, int channel, float& left, float& right);

// Mixes `frames` interleaved frames of `fileChannels` channels (3..8) in place into stereo frames,
// accumulating in 32-bit floats in channel order. Returns the samples written (2 * frames).
int64_t Downmix(float* buffer, int fileChannels, int64_t frames);

}  // namespace sonvale
