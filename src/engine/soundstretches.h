// Where a document holds sound and where it is silent: the per-frame test Trim Silence and Markers at
// Silences share, and the stretches of sound between silences long enough to part them.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/framerange.h"

namespace sonvale {

// Whether no channel of the interleaved `frame` is louder than `threshold` (linear amplitude).
inline bool FrameIsSilent(const float* frame, int channels, float threshold) {
  for (int c = 0; c < channels; ++c) {
    if (std::fabs(frame[c]) > threshold) return false;
  }
  return true;
}

// Collects the stretches of sound in consecutive frames fed a block at a time. A stretch runs from its first
// frame that is not silent to its last; a silence shorter than `minSilence` frames inside it does not part
// it. Frames are counted from `first`.
class TSoundStretches {
 public:
  TSoundStretches(int channels, float threshold, int64_t minSilence, int64_t first)
      : channels_(channels),
        threshold_(threshold),
        minSilence_(minSilence < 1 ? 1 : minSilence),
        next_(first) {}

  void Feed(const float* frames, int64_t count) {
    for (int64_t i = 0; i < count; ++i, ++next_) {
      if (FrameIsSilent(frames + i * channels_, channels_, threshold_)) continue;
      if (open_ && next_ - lastSound_ - 1 >= minSilence_) Close();
      if (!open_) {
        open_ = true;
        start_ = next_;
      }
      lastSound_ = next_;
    }
  }

  // The stretches found, in order; the last one ends with the last frame of sound.
  std::vector<TFrameRange> Finish() {
    if (open_) Close();
    return std::move(stretches_);
  }

 private:
  void Close() {
    stretches_.push_back({start_, lastSound_ + 1});
    open_ = false;
  }

  int channels_;
  float threshold_;
  int64_t minSilence_;
  int64_t next_;  // the frame the next one fed is
  bool open_ = false;
  int64_t start_ = 0;
  int64_t lastSound_ = 0;
  std::vector<TFrameRange> stretches_;
};

}  // namespace sonvale
