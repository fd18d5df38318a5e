// TFade: the fade curve applied across the range, block by block.
#include "effects/fadeeffect.h"

#include "dsp/fade.h"

namespace sonvale {

bool TFade::Setup(bool hasSelection) {
  if (!TEffect::Setup(hasSelection)) return false;
  processed_ = 0;
  return true;
}

int64_t TFade::Process(const float* in, float* out, int64_t frames) {
  const int64_t position = direction_ > 0 ? processed_ : length_ - processed_;
  fade_samples_f32(out, in, frames, Context.channels, direction_, position, length_, curve);
  processed_ += frames;
  return frames;
}

}  // namespace sonvale
