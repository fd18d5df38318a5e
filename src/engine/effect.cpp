// TEffect: the base's Setup (the host's dialog, refusing silence) and its pass-through Process.
#include "engine/effect.h"

#include "engine/documenthost.h"

namespace sonvale {

bool TEffect::Setup(bool hasSelection) {
  const bool confirmed = Context.host.SetupEffect(*this, hasSelection);
  return confirmed && (!NeedsAudio() || Context.peak > 0.0f);
}

int64_t TEffect::Process(const float* /*in*/, float* /*out*/, int64_t frames) {
  return frames;
}

}  // namespace sonvale
