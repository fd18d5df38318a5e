// The filters: one biquad of seven types (TRBJFilter) and the 31-band graphic equalizer (TGEQFilter).
#pragma once

#include <array>

#include "dsp/biquad.h"
#include "engine/effect.h"
#include "dsp/equalizer.h"

namespace sonvale {

class TRBJFilter : public TEffect {
 public:
  explicit TRBJFilter(const TEffectContext& context);
  // The dialog: typeBox 0..6, fcBar 20..(rate div 2) - 1 (3000), qBar 1..100 (7, Q = position / 10),
  // gainBar -30..30 (3).
  int type = kLowPass;
  int frequency = 3000;
  int qPosition = 7;
  int gain = 3;

  // Takes the dialog's values; the filter picks them up at its next block, keeping its memory.
  void ParamChanged() { changed_ = true; }
  bool Setup(bool hasSelection) override;
  int64_t Process(const float* in, float* out, int64_t frames) override;
  // The coefficients the filter applies, as the response drawing uses them.
  TBiquadCoefficients Coefficients() const;
  int MaxFrequency() const;

 private:
  TBiquad biquad_;
  bool changed_ = false;
};

class TGEQFilter : public TEffect {
 public:
  explicit TGEQFilter(const TEffectContext& context);
  // Bar positions -120..120 per band (index 0 = band 1); the band's gain is -(position / 10) dB.
  std::array<int, TEqualizer::kBands> positions{};
  bool Bypass = false;

  void ParamChanged(int band);  // band 1..31
  bool Setup(bool hasSelection) override;
  int64_t Process(const float* in, float* out, int64_t frames) override;

 private:
  TEqualizer equalizer_;
};

}  // namespace sonvale
