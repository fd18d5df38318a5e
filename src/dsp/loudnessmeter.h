// The EBU R128 (ITU-R BS.1770) loudness meter over libebur128, momentary and integrated (mode 5).
#pragma once

#include <cstdint>
#include <memory>

namespace sonvale {

class TLoudnessMeter {
 public:
  // Throws std::runtime_error when the meter cannot be made.
  TLoudnessMeter(int channels, int sampleRate);
  ~TLoudnessMeter();
  TLoudnessMeter(const TLoudnessMeter&) = delete;
  TLoudnessMeter& operator=(const TLoudnessMeter&) = delete;

  void AddFrames(const float* samples, int64_t frames);
  // The integrated loudness in LUFS; false when there is none (everything below the gate).
  bool LoudnessGlobal(double& lufs) const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace sonvale
