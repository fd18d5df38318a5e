// The level effects: peak normalization, volume change and loudness normalization.
#pragma once

#include <memory>

#include "engine/effect.h"
#include "dsp/loudnessmeter.h"

namespace sonvale {

// Two passes: Analyze measures each channel's extremes and sum, Prepare turns them into gains.
class TNormalize : public TEffect {
 public:
  explicit TNormalize(const TEffectContext& context) : TEffect(context) {}
  // The dialog: PercentBar 1..100 (95), "Remove DC offset", "Normalize channels independently".
  int percent = 95;
  bool removeDc = false;
  bool independent = false;

  bool Setup(bool hasSelection) override;
  int Analyze(const float* samples, int64_t frames) override;
  void Prepare() override;
  int64_t Process(const float* in, float* out, int64_t frames) override;
  float Gain(int ch) const { return gain_[ch]; }
  float Offset(int ch) const { return offset_[ch]; }

 private:
  double target_ = 0.95;
  float minimum_[2], maximum_[2], offset_[2] = {0, 0}, gain_[2] = {0, 0};
  // In double: a float sum of millions of samples drifts far enough to invent a DC offset.
  double sum_[2];
  int64_t count_[2];
};

class TAmplify : public TEffect {
 public:
  explicit TAmplify(const TEffectContext& context) : TEffect(context) {}
  int percent = 100;  // PercentBar 1..200

  bool Setup(bool hasSelection) override;
  int64_t Process(const float* in, float* out, int64_t frames) override;

 private:
  double gain_ = 1.0;
};

// Two passes: the EBU R128 meter measures the range, Prepare sets the gain that brings it to the target.
class TLoudness : public TEffect {
 public:
  explicit TLoudness(const TEffectContext& context);
  int position = -160;  // PercentBar -400..0: the target in tenths of a LUFS

  bool Setup(bool hasSelection) override;
  int Analyze(const float* samples, int64_t frames) override;
  // When the range has no integrated loudness (it is all below the meter's gate) the audio is left unchanged:
  // the user is told so and the operation stops without a new version.
  void Prepare() override;
  int64_t Process(const float* in, float* out, int64_t frames) override;
  double Gain() const { return gain_; }

 private:
  std::unique_ptr<TLoudnessMeter> meter_;
  double target_ = -16.0;
  double gain_ = 1.0;
};

}  // namespace sonvale
