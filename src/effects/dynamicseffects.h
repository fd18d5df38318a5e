// The dynamics effects: noise gate, limiter and compressor. Each parameter is a track-bar position; the DSP
// receives (index = the bar's tag, value = position / 10).
#pragma once

#include <array>

#include "dsp/dynamics.h"
#include "engine/effect.h"

namespace sonvale {

class TNGFilter : public TEffect {
 public:
  explicit TNGFilter(const TEffectContext& context);
  // attack 1..5000 (500), release 1..5000 (1000), threshold -600..0 (-450), makeup -300..300 (0)
  std::array<int, 4> positions = {500, 1000, -450, 0};
  static constexpr std::array<int, 4> kResetPositions = {500, 1000, -450, 0};
  bool Bypass = false;

  void ParamChanged(int tag);
  bool Setup(bool hasSelection) override;
  int64_t Process(const float* in, float* out, int64_t frames) override;
  void Reset() { gate_.Reset(); }

 private:
  TNoiseGate gate_;
};

class TLimiter : public TEffect {
 public:
  explicit TLimiter(const TEffectContext& context);
  // release 10..1000 (250), ceiling -300..0 (0), threshold -300..0 (0)
  std::array<int, 3> positions = {250, 0, 0};
  static constexpr std::array<int, 3> kResetPositions = {250, 0, 0};
  bool Bypass = false;

  void ParamChanged(int tag);
  bool Setup(bool hasSelection) override;
  int64_t Process(const float* in, float* out, int64_t frames) override;
  void Reset() { limiter_.Reset(); }

 private:
  TPeakLimiter limiter_;
};

class TLACompressor : public TEffect {
 public:
  explicit TLACompressor(const TEffectContext& context);
  // threshold -500..100 (0), knee 0..300 (0), attack 1..1000 (300), release 10..8000 (1500), ratio 10..160
  // (30), makeup -100..200 (0); look-ahead off
  std::array<int, 6> positions = {0, 0, 300, 1500, 30, 0};
  static constexpr std::array<int, 6> kResetPositions = {0, 0, 300, 1500, 30, 200};
  bool LookAhead = false;
  bool Bypass = false;

  void ParamChanged(int tag);
  void LookAheadChanged();
  bool Setup(bool hasSelection) override;
  int64_t Process(const float* in, float* out, int64_t frames) override;
  int64_t Latency() const override { return compressor_.Delay(); }
  void Prepare() override { delay_ = compressor_.Delay(); }

 private:
  TCompressor compressor_;
  int64_t delay_ = 0;
};

}  // namespace sonvale
