// TResample: the effect that converts sample rate and channel count, for "Convert Audio..." and for pasting
// audio of another format. No dialog: the document asks for the format itself.
#pragma once

#include <algorithm>

#include "engine/effect.h"
#include "dsp/src2.h"

namespace sonvale {

class TResample : public TEffect {
 public:
  TResample(const TEffectContext& context, int inputRate, int outputChannels, int outputRate,
            int inputChannels)
      : TEffect(context), converter_(inputRate, outputRate, inputChannels, outputChannels) {}

  bool Setup(bool /*hasSelection*/) override { return true; }
  int64_t Process(const float* in, float* out, int64_t frames) override {
    return converter_.Process(in, frames, out);
  }
  int64_t Flush(float* out) override { return converter_.Flush(out); }
  bool NeedsAudio() const override { return false; }
  // Output frames one Process of up to 4096 frames, or the Flush, can write at most.
  int64_t MaxOutputFrames() const {
    return converter_.MaxOutputFrames(std::max<int64_t>(4096, TSRC2::kFlushFrames));
  }

 private:
  TSRC2 converter_;
};

}  // namespace sonvale
