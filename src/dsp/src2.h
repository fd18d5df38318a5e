// TSRC2: the sample-rate and channel converter, over libsoxr at very high quality.
//
// Input and output are interleaved 32-bit floats. Channel counts of 1 or 2: mono to stereo duplicates the
// channel, stereo to mono averages the two; the conversion runs on the smaller channel count. Process
// consumes all of its input; Flush, called once after the last block, delivers what the filter still holds.
// One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace sonvale {

class TSRC2 {
 public:
  // Throws std::runtime_error with libsoxr's text when the converter cannot be made.
  TSRC2(int sourceRate, int targetRate, int sourceChannels, int targetChannels);
  ~TSRC2();
  TSRC2(const TSRC2&) = delete;
  TSRC2& operator=(const TSRC2&) = delete;

  // Converts `frames` input frames into `out`, which must hold MaxOutputFrames(frames) target frames. Returns
  // the frames written.
  int64_t Process(const float* in, int64_t frames, float* out);
  // Writes the remaining output into `out` (room for MaxOutputFrames(kFlushFrames)); returns the frames.
  int64_t Flush(float* out);

  // Output frames a block of `frames` input frames can produce at most.
  int64_t MaxOutputFrames(int64_t frames) const;
  static constexpr int64_t kFlushFrames = 65536;

  int SourceChannels() const { return sourceChannels_; }
  int TargetChannels() const { return targetChannels_; }

 private:
  // Maps a block to the working channel count (the smaller one) in mapped_; returns its data.
  const float* MapIn(const float* in, int64_t frames);
  // Expands working frames in place to the target channel count.
  void MapOut(float* out, int64_t frames) const;
  int64_t Run(const float* in, int64_t frames, float* out, int64_t capacity);

  struct TSoxr;
  std::unique_ptr<TSoxr> soxr_;  // null when the rates are equal
  double ratio_;
  int sourceChannels_;
  int targetChannels_;
  int workChannels_;
  std::vector<float> mapped_;
};

}  // namespace sonvale
