// Level-dependent processors: noise gate, limiter and look-ahead compressor.
//
// Parameters are set by index with the values the dialogs show (milliseconds, dB, ratio); they apply from the
// next block. Input and output are interleaved 32-bit floats, as many frames out as in. The channels of a
// frame share one gain, so the stereo image stays put.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sonvale {

// A peak detector that follows rises at once and holds a peak for a while before it lets go at the release
// rate, so that a steady tone reads as a steady level whatever its frequency.
class TPeakHold {
 public:
  double Next(double peak, int64_t holdFrames, double release) {
    if (peak >= envelope_) {
      envelope_ = peak;
      hold_ = holdFrames;
    } else if (hold_ > 0) {
      --hold_;
    } else {
      envelope_ += (peak - envelope_) * release;
    }
    return envelope_;
  }
  void Reset() {
    envelope_ = 0;
    hold_ = 0;
  }

 private:
  double envelope_ = 0;
  int64_t hold_ = 0;
};

// Gate: 0 attack ms (opening), 1 release ms (closing), 2 threshold dB, 3 makeup dB. Below the threshold the
// signal is attenuated by 80 dB.
class TNoiseGate {
 public:
  TNoiseGate(int sampleRate, int channels);
  void SetParam(int index, float value);
  void Process(const float* in, float* out, int64_t frames);
  void Reset();

 private:
  int rate_, channels_;
  float attackMs_ = 50, releaseMs_ = 100, thresholdDb_ = -45, makeupDb_ = 0;
  double envelope_ = 0, gain_ = 0;
};

// Limiter: 0 release ms, 1 ceiling dB, 2 threshold dB. Levels above the threshold are held to it by a gain
// that follows the peaks at once and recovers over the release time; the output is then scaled so that the
// threshold lands on the ceiling. No sample leaves above the ceiling.
class TPeakLimiter {
 public:
  TPeakLimiter(int sampleRate, int channels);
  void SetParam(int index, float value);
  void Process(const float* in, float* out, int64_t frames);
  void Reset();

 private:
  int rate_, channels_;
  float releaseMs_ = 25, ceilingDb_ = 0, thresholdDb_ = 0;
  TPeakHold detector_;
};

// Compressor: 0 threshold dB, 1 knee dB, 2 attack ms, 3 release ms, 4 ratio, 5 makeup dB, 6 look-ahead (1
// on). Above the threshold the level rises 1/ratio dB per dB; the gain moves towards its target with the
// attack time constant when it falls and the release time constant when it rises. With look-ahead the audio
// is delayed so that the gain is in place when a peak arrives; Delay() reports that delay in frames.
class TCompressor {
 public:
  TCompressor(int sampleRate, int channels, int maxBlock);
  void SetParam(int index, float value);
  void Process(const float* in, float* out, int64_t frames);
  int64_t Delay() const { return lookAhead_ ? lookAheadFrames_ : 0; }
  void Reset();

 private:
  float GainDb(float levelDb) const;

  int rate_, channels_;
  float thresholdDb_ = 0, kneeDb_ = 0, attackMs_ = 30, releaseMs_ = 150, ratio_ = 3, makeupDb_ = 0;
  bool lookAhead_ = false;
  int64_t lookAheadFrames_;
  TPeakHold detector_;
  double gainDb_ = 0;
  std::vector<float> delayLine_;
  size_t delayAt_ = 0;
};

}  // namespace sonvale
