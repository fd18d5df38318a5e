// Declicker, smoothing, reverse and invert.
#pragma once

#include <array>

#include "dsp/declicker.h"
#include "engine/effect.h"

namespace sonvale {

class TDeclickerFilter : public TEffect {
 public:
  explicit TDeclickerFilter(const TEffectContext& context);
  // threshold 10..120 (30), fusion 10..300 (200), burst samples 100..2000 (1000)
  std::array<int, 3> positions = {30, 200, 1000};
  static constexpr std::array<int, 3> kResetPositions = {30, 200, 1000};
  bool Bypass = false;

  void ParamChanged(int tag);
  bool Setup(bool hasSelection) override;
  // Frames written may trail the input while the declicker looks ahead; 0 or fewer frames in drains it.
  int64_t Process(const float* in, float* out, int64_t frames) override;
  int64_t Flush(float* out) override { return declicker_.Flush(out); }
  void Reset() { declicker_.Reset(); }

 private:
  TDeclicker declicker_;
};

// The mean of the last `length` samples of each channel (samples before the range count as 0).
class TSmooth : public TEffect {
 public:
  explicit TSmooth(const TEffectContext& context) : TEffect(context) {}
  int length = 4;  // lengthBar 2..80

  bool Setup(bool hasSelection) override;
  int64_t Process(const float* in, float* out, int64_t frames) override;
  bool NeedsAudio() const override { return false; }

 private:
  int window_ = 4;
  int index_ = 0;
  std::array<std::array<float, 81>, 2> ring_{};
  std::array<float, 2> sum_{};
};

class TReverse : public TEffect {
 public:
  using TEffect::TEffect;
  bool Setup(bool) override { return true; }
  int64_t Process(const float* in, float* out, int64_t frames) override;
  bool NeedsAudio() const override { return false; }
};

class TInvert : public TEffect {
 public:
  using TEffect::TEffect;
  bool Setup(bool) override { return true; }
  int64_t Process(const float* in, float* out, int64_t frames) override;
  bool NeedsAudio() const override { return false; }
};

}  // namespace sonvale
