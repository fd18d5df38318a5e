// Declicker, smoothing, reverse and invert.
#include "effects/repaireffects.h"

#include <algorithm>
#include <cstring>

namespace sonvale {

TDeclickerFilter::TDeclickerFilter(const TEffectContext& context)
    : TEffect(context), declicker_(context.sampleRate, context.channels) {
  // Hands the declicker the initial positions before any setup runs.
  for (int tag = 0; tag < 3; ++tag) ParamChanged(tag);
}

void TDeclickerFilter::ParamChanged(int tag) {
  // Positions are in tenths: a threshold position of 30 is passed as 3.0.
  declicker_.SetParam(tag, positions[static_cast<size_t>(tag)] / 10.0f);
}

bool TDeclickerFilter::Setup(bool hasSelection) {
  const bool ok = TEffect::Setup(hasSelection);
  for (int tag = 0; tag < 3; ++tag) ParamChanged(tag);
  // Clears the declicker's memory so a new run does not carry samples over from the last one.
  declicker_.Reset();
  return ok;
}

int64_t TDeclickerFilter::Process(const float* in, float* out, int64_t frames) {
  if (frames <= 0) return declicker_.Flush(out);
  if (Bypass) {
    std::memcpy(out, in, static_cast<size_t>(frames) * Context.channels * sizeof(float));
    return frames;
  }
  return declicker_.Process(in, out, frames);
}

bool TSmooth::Setup(bool hasSelection) {
  if (!TEffect::Setup(hasSelection)) return false;
  // The ring holds 81 entries, so clamping to 2..80 keeps the index inside it.
  window_ = std::clamp(length, 2, 80);
  index_ = 0;
  for (auto& ring : ring_) ring.fill(0.0f);
  sum_.fill(0.0f);
  return true;
}

int64_t TSmooth::Process(const float* in, float* out, int64_t frames) {
  const int channels = Context.channels;
  for (int64_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const float x = in[f * channels + c];
      // Running sum: the sample leaving the window is subtracted and the new one added. With
      // length 4 and a run of 1s after silence, the output is 0.25, 0.5, 0.75, 1.
      sum_[c] = sum_[c] - ring_[c][index_] + x;
      ring_[c][index_] = x;
      out[f * channels + c] = sum_[c] / static_cast<float>(window_);
    }
    index_ = (index_ + 1) % window_;
  }
  return frames;
}

int64_t TReverse::Process(const float* in, float* out, int64_t frames) {
  const int channels = Context.channels;
  for (int64_t j = 0; j < frames; ++j) {
    // The frames of this block are mirrored, each frame keeping its channel order.
    std::memcpy(out + j * channels, in + (frames - 1 - j) * channels,
                static_cast<size_t>(channels) * sizeof(float));
  }
  return frames;
}

int64_t TInvert::Process(const float* in, float* out, int64_t frames) {
  const int64_t n = frames * Context.channels;
  for (int64_t i = 0; i < n; ++i) out[i] = -in[i];
  return frames;
}

}  // namespace sonvale
