// Test support: an effect that halves every sample (it changes loudness, and its result is easy to check).
#pragma once

#include <functional>
#include <utility>

#include "engine/effect.h"

namespace sonvale::testing {

// `onBlock` (when set) runs on the worker before each block, so a test can slow the effect down or learn that
// it is running.
class THalve : public TEffect {
 public:
  explicit THalve(const TEffectContext& context, std::function<void()> onBlock = nullptr)
      : TEffect(context), onBlock_(std::move(onBlock)) {}
  bool Setup(bool) override { return true; }
  int64_t Process(const float* in, float* out, int64_t frames) override {
    if (onBlock_) onBlock_();
    for (int64_t i = 0; i < frames * Context.channels; ++i) out[i] = in[i] * 0.5f;
    return frames;
  }

 private:
  std::function<void()> onBlock_;
};

}  // namespace sonvale::testing
