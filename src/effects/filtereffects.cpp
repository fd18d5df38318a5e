// The filters: the biquad of seven types and the 31-band graphic equalizer.
#include "effects/filtereffects.h"

#include <algorithm>
#include <cstring>

namespace sonvale {

TRBJFilter::TRBJFilter(const TEffectContext& context) : TEffect(context), biquad_(context.channels) {}

TGEQFilter::TGEQFilter(const TEffectContext& context)
    : TEffect(context), equalizer_(context.sampleRate, context.channels) {}

int TRBJFilter::MaxFrequency() const {
  return Context.sampleRate / 2 - 1;
}

// The frequency is held to 20..MaxFrequency before the coefficients are made, and the bar position
// is divided by ten: at 44100 Hz the top is 22049 Hz, and position 7 gives Q 0.7.
TBiquadCoefficients TRBJFilter::Coefficients() const {
  return BiquadCoefficients(type, std::clamp(frequency, 20, MaxFrequency()), Context.sampleRate,
                            qPosition / 10.0, gain);
}

bool TRBJFilter::Setup(bool hasSelection) {
  ParamChanged();
  const bool ok = TEffect::Setup(hasSelection);
  // Marking the coefficients stale again after the base setup means the first block after it
  // recomputes them from whatever values the setup left.
  ParamChanged();
  return ok;
}

int64_t TRBJFilter::Process(const float* in, float* out, int64_t frames) {
  if (changed_) {
    biquad_.SetCoefficients(Coefficients());
    changed_ = false;
  }
  // The biquad filters in place, so the input is copied to the output first and filtered there.
  std::memcpy(out, in, static_cast<size_t>(frames) * Context.channels * sizeof(float));
  biquad_.ProcessInterleaved(out, frames);
  return frames;
}

void TGEQFilter::ParamChanged(int band) {
  if (band >= 1 && band <= TEqualizer::kBands) {
    // A bar position of 60 gives -6 dB; band numbers outside 1..kBands are ignored.
    equalizer_.SetParam(band, -static_cast<float>(positions[band - 1]) / 10.0f);
  }
}

bool TGEQFilter::Setup(bool hasSelection) {
  const bool ok = TEffect::Setup(hasSelection);
  for (int band = 1; band <= TEqualizer::kBands; ++band) ParamChanged(band);
  return ok;
}

int64_t TGEQFilter::Process(const float* in, float* out, int64_t frames) {
  if (Bypass) {
    std::memcpy(out, in, static_cast<size_t>(frames) * Context.channels * sizeof(float));
  } else {
    equalizer_.Process(in, out, frames);
  }
  return frames;
}

}  // namespace sonvale
