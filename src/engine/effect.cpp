#include "effect.h"

#include "wavfile.h"

namespace sonvale {

bool TEffect::Setup(bool hasSelection) {
  const bool confirmed = Wave.Host().SetupEffect(*this, hasSelection);
  return confirmed && (!NeedsAudio() || Wave.Peak > 0.0f);
}

int64_t TEffect::Process(const float* /*in*/, float* /*out*/, int64_t frames) {
  return frames;
}

}  // namespace sonvale
