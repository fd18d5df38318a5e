#include "dynamicseffects.h"

#include <cstring>

#include "wavfile.h"

namespace sonvale {
namespace {

int64_t Copy(const float* in, float* out, int64_t frames, int channels) {
  std::memcpy(out, in, static_cast<size_t>(frames) * channels * sizeof(float));
  return frames;
}

}  // namespace

TNGFilter::TNGFilter(Twavefile& wave) : TEffect(wave), gate_(wave.SampleRate, wave.Channels) {
  for (int tag = 0; tag < 4; ++tag) ParamChanged(tag);
}

void TNGFilter::ParamChanged(int tag) {
  gate_.SetParam(tag, positions[static_cast<size_t>(tag)] / 10.0f);
}

bool TNGFilter::Setup(bool hasSelection) {
  const bool ok = TEffect::Setup(hasSelection);
  for (int tag = 0; tag < 4; ++tag) ParamChanged(tag);
  gate_.Reset();  // the processing pass starts with a fresh envelope
  return ok;
}

int64_t TNGFilter::Process(const float* in, float* out, int64_t frames) {
  if (Bypass) return Copy(in, out, frames, Wave.Channels);
  gate_.Process(in, out, frames);
  return frames;
}

TLimiter::TLimiter(Twavefile& wave) : TEffect(wave), limiter_(wave.SampleRate, wave.Channels) {
  for (int tag = 0; tag < 3; ++tag) ParamChanged(tag);
}

void TLimiter::ParamChanged(int tag) {
  limiter_.SetParam(tag, positions[static_cast<size_t>(tag)] / 10.0f);
}

bool TLimiter::Setup(bool hasSelection) {
  const bool ok = TEffect::Setup(hasSelection);
  for (int tag = 0; tag < 3; ++tag) ParamChanged(tag);
  limiter_.Reset();
  return ok;
}

int64_t TLimiter::Process(const float* in, float* out, int64_t frames) {
  if (Bypass) return Copy(in, out, frames, Wave.Channels);
  limiter_.Process(in, out, frames);
  return frames;
}

TLACompressor::TLACompressor(Twavefile& wave)
    : TEffect(wave), compressor_(wave.SampleRate, wave.Channels, 4096) {
  LookAheadChanged();
  for (int tag = 0; tag < 6; ++tag) ParamChanged(tag);
}

void TLACompressor::ParamChanged(int tag) {
  compressor_.SetParam(tag, positions[static_cast<size_t>(tag)] / 10.0f);
}

void TLACompressor::LookAheadChanged() {
  compressor_.SetParam(6, LookAhead ? 1.0f : 0.0f);
}

bool TLACompressor::Setup(bool hasSelection) {
  const bool ok = TEffect::Setup(hasSelection);
  LookAheadChanged();
  for (int tag = 0; tag < 6; ++tag) ParamChanged(tag);
  return ok;
}

int64_t TLACompressor::Process(const float* in, float* out, int64_t frames) {
  if (Bypass) return Copy(in, out, frames, Wave.Channels);
  compressor_.Process(in, out, frames);
  return frames;
}

}  // namespace sonvale
