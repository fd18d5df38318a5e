// Test support: an effect that negates its input (it writes as much as it reads, and doing it twice gives the
// input back).
#pragma once

#include "engine/effect.h"

namespace sonvale::testing {

class TNegate : public TEffect {
 public:
  using TEffect::TEffect;
  int64_t Process(const float* in, float* out, int64_t frames) override {
    for (int64_t i = 0; i < frames * Context.channels; ++i) out[i] = -in[i];
    return frames;
  }
};

}  // namespace sonvale::testing
