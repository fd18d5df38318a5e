// TDeclicker: finds clicks and repairs them from the audio around them.
//
// A click is a run of samples whose second difference jumps above `threshold` times the typical size of the
// second difference (its median over the surrounding audio). Runs closer than `fusion` samples are one click;
// a click longer than `burst` samples is taken for music and left alone. A click is replaced by an
// autoregressive prediction from both sides, cross-faded. The output lags the input by Lag() frames; Flush
// delivers them, so a range keeps its length. Parameters: 0 threshold, 1 fusion, 2 burst samples.
#pragma once

#include <cstdint>
#include <vector>

namespace sonvale {

class TDeclicker {
 public:
  TDeclicker(int sampleRate, int channels);
  void SetParam(int index, float value);
  // Takes `frames` frames and writes the frames that are ready; returns how many.
  int64_t Process(const float* in, float* out, int64_t frames);
  // Writes every frame still held back; returns how many.
  int64_t Flush(float* out);
  void Reset();
  static constexpr int64_t Lag() { return kLookAhead; }

 private:
  static constexpr int64_t kLookAhead = 640;  // longest click + fusion + the context after it
  static constexpr int64_t kContext = 256;    // samples each side that the repair learns from
  static constexpr int kOrder = 16;

  // Finds and repairs clicks that start in [from, to) of the working buffer (frames), channel by channel.
  void Repair(int64_t from, int64_t to, int64_t available);
  int64_t Emit(float* out, int64_t frames);

  int channels_;
  float threshold_ = 3, fusion_ = 20, burst_ = 100;
  std::vector<float> work_;  // interleaved: already-output history, then the frames held back
  int64_t history_ = 0;      // frames of work_ that were output already
  int64_t checked_ = 0;      // frames of work_ searched for clicks already
};

}  // namespace sonvale
