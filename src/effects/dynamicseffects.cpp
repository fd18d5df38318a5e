// The dynamics effects: noise gate, limiter and look-ahead compressor over the DSP kernels.
#include "effects/dynamicseffects.h"

#include <cstring>

namespace sonvale {
namespace {

// This is the bypass path: the block passes through unchanged and every frame is reported as
// produced, as on the processing path.
int64_t Copy(const float* in, float* out, int64_t frames, int channels) {
  std::memcpy(out, in, static_cast<size_t>(frames) * channels * sizeof(float));
  return frames;
}

}  // namespace

TNGFilter::TNGFilter(const TEffectContext& context)
    : TEffect(context), gate_(context.sampleRate, context.channels) {
  // Every default position is pushed to the gate, so a new effect already matches its positions
  // array.
  for (int tag = 0; tag < 4; ++tag) ParamChanged(tag);
}

void TNGFilter::ParamChanged(int tag) {
  // `tag` must index positions (0..3); for example, the threshold position -450 reaches the gate
  // as -45.0.
  gate_.SetParam(tag, positions[static_cast<size_t>(tag)] / 10.0f);
}

bool TNGFilter::Setup(bool hasSelection) {
  const bool ok = TEffect::Setup(hasSelection);
  // Positions are sent again after TEffect::Setup, so the gate holds their current values when the
  // pass starts; the base result is returned unchanged, even when it is false.
  for (int tag = 0; tag < 4; ++tag) ParamChanged(tag);
  gate_.Reset();  // the processing pass starts with a fresh envelope
  return ok;
}

int64_t TNGFilter::Process(const float* in, float* out, int64_t frames) {
  if (Bypass) return Copy(in, out, frames, Context.channels);
  gate_.Process(in, out, frames);
  return frames;
}

TLimiter::TLimiter(const TEffectContext& context)
    : TEffect(context), limiter_(context.sampleRate, context.channels) {
  for (int tag = 0; tag < 3; ++tag) ParamChanged(tag);
}

void TLimiter::ParamChanged(int tag) {
  // `tag` must be 0..2; for example, the release default 250 reaches the limiter as 25.0.
  limiter_.SetParam(tag, positions[static_cast<size_t>(tag)] / 10.0f);
}

bool TLimiter::Setup(bool hasSelection) {
  const bool ok = TEffect::Setup(hasSelection);
  for (int tag = 0; tag < 3; ++tag) ParamChanged(tag);
  limiter_.Reset();
  return ok;
}

int64_t TLimiter::Process(const float* in, float* out, int64_t frames) {
  if (Bypass) return Copy(in, out, frames, Context.channels);
  limiter_.Process(in, out, frames);
  return frames;
}

TLACompressor::TLACompressor(const TEffectContext& context)
    : TEffect(context), compressor_(context.sampleRate, context.channels, 4096) {
  LookAheadChanged();
  // Look-ahead is set before the six numeric parameters, the same order Setup uses.
  for (int tag = 0; tag < 6; ++tag) ParamChanged(tag);
}

void TLACompressor::ParamChanged(int tag) {
  // For example, the ratio default 30 reaches the compressor as 3.0; `tag` must be 0..5.
  compressor_.SetParam(tag, positions[static_cast<size_t>(tag)] / 10.0f);
}

void TLACompressor::LookAheadChanged() {
  // Look-ahead travels as parameter 6, just past the six track-bar tags, as 1 or 0.
  compressor_.SetParam(6, LookAhead ? 1.0f : 0.0f);
}

bool TLACompressor::Setup(bool hasSelection) {
  const bool ok = TEffect::Setup(hasSelection);
  LookAheadChanged();
  for (int tag = 0; tag < 6; ++tag) ParamChanged(tag);
  return ok;
}

int64_t TLACompressor::Process(const float* in, float* out, int64_t frames) {
  if (Bypass) return Copy(in, out, frames, Context.channels);
  compressor_.Process(in, out, frames);
  return frames;
}

}  // namespace sonvale
