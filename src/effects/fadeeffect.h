// TFade: fade in or out across the range with one of sixteen curves.
#pragma once

#include "engine/effect.h"

namespace sonvale {

class TFade : public TEffect {
 public:
  // rangeLength: the frames of the range the fade spans; fadeIn: true for a fade in.
  TFade(const TEffectContext& context, int64_t rangeLength, bool fadeIn)
      : TEffect(context), direction_(fadeIn ? 1 : -1), length_(rangeLength) {}
  int curve = 0;  // curveBox index, 0..15

  bool Setup(bool hasSelection) override;
  int64_t Process(const float* in, float* out, int64_t frames) override;
  bool NeedsAudio() const override { return false; }
  int Direction() const { return direction_; }

 private:
  int direction_;
  int64_t length_;
  int64_t processed_ = 0;
};

}  // namespace sonvale
