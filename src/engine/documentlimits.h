// The largest documents and the sample rates the engine accepts.
//
// Every structure of a document that grows with its length (the peak overview holds 16 bytes per 1024 stereo
// frames) is bounded by these numbers, so that no header value, typed length or pasted silence can make the
// program allocate without limit. Longer results are refused with a message instead.
#pragma once

#include <cstdint>

namespace sonvale {

// 2^33 frames: 54 hours at 44.1 kHz, 12 days at 8 kHz; the overview of such a stereo document takes 128 MiB.
inline constexpr int64_t kMaxDocumentFrames = int64_t{1} << 33;

// Sample rates outside [kMinSampleRate, kMaxSampleRate] Hz are refused when a file is opened or a document made.
inline constexpr int32_t kMinSampleRate = 1000;
inline constexpr int32_t kMaxSampleRate = 1536000;

inline bool SampleRateInRange(int64_t rate) { return rate >= kMinSampleRate && rate <= kMaxSampleRate; }

}  // namespace sonvale
