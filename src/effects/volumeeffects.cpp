// The level effects: peak normalization, volume change and loudness normalization.
#include "effects/volumeeffects.h"

#include <algorithm>
#include <cmath>

#include "engine/cthread.h"
#include "engine/documenthost.h"

namespace sonvale {

// ---------------------------------------------------------------- normalize

bool TNormalize::Setup(bool hasSelection) {
  // The extremes start past each other (minimum 1, maximum -1), so the first samples in the usual
  // range replace both; all of this is reset before the base setup so a new analysis starts
  // afresh.
  for (int c = 0; c < 2; ++c) {
    minimum_[c] = 1.0f;
    maximum_[c] = -1.0f;
    sum_[c] = 0.0;
    count_[c] = 0;
  }
  const bool ok = TEffect::Setup(hasSelection);
  // Percent 95 gives a target peak of 0.95.
  if (ok) target_ = percent / 100.0;
  return ok;
}

int TNormalize::Analyze(const float* samples, int64_t frames) {
  const int channels = Context.channels;
  for (int64_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const float x = samples[f * channels + c];
      if (x > maximum_[c]) maximum_[c] = x;
      if (x < minimum_[c]) minimum_[c] = x;
      sum_[c] += x;
      ++count_[c];
    }
  }
  return 0;
}

void TNormalize::Prepare() {
  const int channels = Context.channels;
  for (int c = 0; c < channels; ++c) {
    // The DC offset is the negative mean, applied before the peak is taken. Example: min -0.4, max
    // 0.6, mean 0.1 gives offset -0.1, peak 0.5 and gain 0.95 / 0.5 = 1.9.
    offset_[c] =
        removeDc && count_[c] > 0 ? static_cast<float>(-sum_[c] / static_cast<double>(count_[c])) : 0.0f;
    const float low = minimum_[c] + offset_[c];
    const float high = maximum_[c] + offset_[c];
    const float peak = std::max(std::fabs(low), std::fabs(high));
    // A silent channel gets gain 0 rather than a division by zero.
    gain_[c] = peak != 0 ? static_cast<float>(target_ / peak) : 0.0f;
  }
  if (!independent) {
    // One gain for all: the one the loudest channel allows.
    float common = 0.0f;
    for (int c = 0; c < channels; ++c) {
      // Silent channels are skipped: with gains 1.9 and 3.0 both channels get 1.9, and when every
      // channel is silent the gain stays 0.
      if (gain_[c] != 0 && (common == 0 || gain_[c] < common)) common = gain_[c];
    }
    for (int c = 0; c < channels; ++c) gain_[c] = common;
  }
}

int64_t TNormalize::Process(const float* in, float* out, int64_t frames) {
  const int channels = Context.channels;
  for (int64_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) out[f * channels + c] = (in[f * channels + c] + offset_[c]) * gain_[c];
  }
  return frames;
}

// ---------------------------------------------------------------- volume

bool TAmplify::Setup(bool hasSelection) {
  // Unity gain until a successful setup sets it; percent 150 gives 1.5.
  gain_ = 1.0;
  const bool ok = TEffect::Setup(hasSelection);
  if (ok) gain_ = percent / 100.0;
  return ok;
}

int64_t TAmplify::Process(const float* in, float* out, int64_t frames) {
  const float gain = static_cast<float>(gain_);
  const int64_t n = frames * Context.channels;
  for (int64_t i = 0; i < n; ++i) out[i] = in[i] * gain;
  return frames;
}

// ---------------------------------------------------------------- loudness

TLoudness::TLoudness(const TEffectContext& context)
    : TEffect(context), meter_(std::make_unique<TLoudnessMeter>(context.channels, context.sampleRate)) {}

bool TLoudness::Setup(bool hasSelection) {
  const bool ok = TEffect::Setup(hasSelection);
  // Position -160 gives a target of -16.0 LUFS.
  if (ok) target_ = position / 10.0;
  return ok;
}

int TLoudness::Analyze(const float* samples, int64_t frames) {
  meter_->AddFrames(samples, frames);
  return 0;
}

void TLoudness::Prepare() {
  double measured = 0;
  if (!meter_->LoudnessGlobal(measured)) {
    gain_ = 1.0;
    // The message is posted to the user-interface thread, with the host captured by reference.
    Context.host.PostToUi([&host = Context.host] {
      host.ShowMessage(TMessageKind::Information, "Loudness",
                       "The selection is too quiet to measure its loudness; the audio was left unchanged.");
    });
    throw EAbort();
  }
  // Measured -22 LUFS with a target of -16 gives 10^(6/20), about 2.0.
  gain_ = std::pow(10.0, (target_ - measured) / 20.0);
}

int64_t TLoudness::Process(const float* in, float* out, int64_t frames) {
  const float gain = static_cast<float>(gain_);
  const int64_t n = frames * Context.channels;
  for (int64_t i = 0; i < n; ++i) out[i] = in[i] * gain;
  return frames;
}

}  // namespace sonvale
