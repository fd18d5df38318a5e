// The noise gate, the limiter and the look-ahead compressor, sample by sample.
#include "dsp/dynamics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonvale {
namespace {

// The per-sample coefficient of a one-pole smoother with time constant `ms`.
double Coefficient(double ms, int rate) {
  // One minus exp(-1 / (tau * rate)), with tau in seconds. The smoothed value closes about 63% of
  // a step in `ms` milliseconds. Example: 10 ms at 48000 Hz gives about 0.00208 per sample. The
  // 0.01 ms floor keeps a zero time from dividing by zero.
  return 1.0 - std::exp(-1000.0 / (std::max(ms, 0.01) * rate));
}

// For example -6 dB is about 0.501.
double DbToGain(double db) {
  return std::pow(10.0, db / 20.0);
}

// The loudest channel of the frame drives detection, which is how all channels share one gain.
float FramePeak(const float* frame, int channels) {
  float peak = 0;
  for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c]));
  return peak;
}

// How long the detectors hold a peak: steady tones down to 50 Hz read as steady levels.
constexpr double kHoldMs = 20.0;

}  // namespace

// ---------------------------------------------------------------- gate

TNoiseGate::TNoiseGate(int sampleRate, int channels) : rate_(sampleRate), channels_(channels) {}

void TNoiseGate::SetParam(int index, float value) {
  switch (index) {
    case 0:
      attackMs_ = value;
      break;
    case 1:
      releaseMs_ = value;
      break;
    case 2:
      thresholdDb_ = value;
      break;
    case 3:
      makeupDb_ = value;
      break;
    default:
      break;
  }
}

void TNoiseGate::Reset() {
  envelope_ = gain_ = 0;
}

void TNoiseGate::Process(const float* in, float* out, int64_t frames) {
  const double threshold = DbToGain(thresholdDb_);
  const double makeup = DbToGain(makeupDb_);
  const double open = Coefficient(attackMs_, rate_);
  const double close = Coefficient(releaseMs_, rate_);
  // Per-sample multiplier for the envelope. Peaks register at once and then decay with a 20 ms
  // time constant.
  const double detectorDecay = 1.0 - Coefficient(kHoldMs, rate_);
  constexpr double kClosed = 1e-4;  // -80 dB
  for (int64_t f = 0; f < frames; ++f) {
    const float* x = in + f * channels_;
    envelope_ = std::max<double>(FramePeak(x, channels_), envelope_ * detectorDecay);
    // The target is binary, open at unity or closed at -80 dB. Gain moves towards it with the
    // attack coefficient when rising and the release coefficient when falling. After Reset the
    // gain starts at 0, so the gate opens from silence.
    const double target = envelope_ > threshold ? 1.0 : kClosed;
    gain_ += (target - gain_) * (target > gain_ ? open : close);
    // Makeup applies in both states, so it also lifts the residual while closed.
    const float g = static_cast<float>(gain_ * makeup);
    for (int c = 0; c < channels_; ++c) out[f * channels_ + c] = x[c] * g;
  }
}

// ---------------------------------------------------------------- limiter

TPeakLimiter::TPeakLimiter(int sampleRate, int channels) : rate_(sampleRate), channels_(channels) {}

void TPeakLimiter::SetParam(int index, float value) {
  switch (index) {
    case 0:
      releaseMs_ = value;
      break;
    case 1:
      ceilingDb_ = value;
      break;
    case 2:
      thresholdDb_ = value;
      break;
    default:
      break;
  }
}

void TPeakLimiter::Reset() {
  detector_.Reset();
}

void TPeakLimiter::Process(const float* in, float* out, int64_t frames) {
  const double threshold = DbToGain(thresholdDb_);
  const double ceiling = DbToGain(ceilingDb_);
  // Example: threshold -6 dB (0.501) and ceiling -1 dB (0.891) give makeup 1.778. A peak of 0.8
  // then gets gain 0.501 / 0.8 * 1.778 = 1.114, landing exactly on 0.891.
  const double makeup = ceiling / threshold;
  const double release = Coefficient(releaseMs_, rate_);
  // 20 ms of frames, for example 960 at 48000 Hz. The detector holds each peak that long before
  // releasing.
  const int64_t holdFrames = static_cast<int64_t>(kHoldMs * rate_ / 1000.0);
  const float limit = static_cast<float>(ceiling);
  for (int64_t f = 0; f < frames; ++f) {
    const float* x = in + f * channels_;
    const double envelope = detector_.Next(FramePeak(x, channels_), holdFrames, release);
    const double gain = (envelope > threshold ? threshold / envelope : 1.0) * makeup;
    for (int c = 0; c < channels_; ++c) {
      // The envelope never lies below the sample, so this only guards against rounding.
      out[f * channels_ + c] = std::clamp(static_cast<float>(x[c] * gain), -limit, limit);
    }
  }
}

// ---------------------------------------------------------------- compressor

TCompressor::TCompressor(int sampleRate, int channels, int /*maxBlock*/)
    : rate_(sampleRate), channels_(channels), lookAheadFrames_(sampleRate / 200) {
  // A ring of lookAheadFrames_ frames, 5 ms (rate / 200), for example 240 frames at 48000 Hz. It
  // starts silent, so the first output frames with look-ahead are zeros.
  delayLine_.assign(static_cast<size_t>(lookAheadFrames_) * channels_, 0.0f);
}

void TCompressor::SetParam(int index, float value) {
  switch (index) {
    case 0:
      thresholdDb_ = value;
      break;
    case 1:
      kneeDb_ = value;
      break;
    case 2:
      attackMs_ = value;
      break;
    case 3:
      releaseMs_ = value;
      break;
    case 4:
      // Ratios below 1 are raised to 1, so the slope 1/ratio - 1 is never positive and the curve
      // never expands.
      ratio_ = std::max(value, 1.0f);
      break;
    case 5:
      makeupDb_ = value;
      break;
    case 6:
      lookAhead_ = value >= 0.5f;
      break;
    default:
      break;
  }
}

void TCompressor::Reset() {
  detector_.Reset();
  gainDb_ = 0;
  std::fill(delayLine_.begin(), delayLine_.end(), 0.0f);
  delayAt_ = 0;
}

float TCompressor::GainDb(float levelDb) const {
  const float over = levelDb - thresholdDb_;
  const float slope = 1.0f / ratio_ - 1.0f;
  // Inside the knee a quadratic blends from 0 at its lower edge to the hard slope at its upper
  // edge. Example: threshold -20, ratio 4, knee 6 at -17 dB gives -0.75 * 36 / 12 = -2.25, equal
  // to the hard curve at that level. At -8 dB, outside the knee, it gives -0.75 * 12 = -9 dB.
  if (kneeDb_ > 0 && std::fabs(over) <= kneeDb_ / 2) {
    const float into = over + kneeDb_ / 2;
    return slope * into * into / (2 * kneeDb_);
  }
  return over > 0 ? slope * over : 0.0f;
}

void TCompressor::Process(const float* in, float* out, int64_t frames) {
  const double attack = Coefficient(attackMs_, rate_);
  const double release = Coefficient(releaseMs_, rate_);
  // A short hold and a quick fall keep the detector out of the way of the attack and release times.
  const int64_t holdFrames = static_cast<int64_t>(10.0 * rate_ / 1000.0);
  const double detectorRelease = Coefficient(2.0, rate_);
  // A zero-length ring, at rates below 200 Hz, skips the delay and so avoids a modulo by zero.
  const bool delayed = lookAhead_ && lookAheadFrames_ > 0;
  for (int64_t f = 0; f < frames; ++f) {
    const float* x = in + f * channels_;
    const double envelope = detector_.Next(FramePeak(x, channels_), holdFrames, detectorRelease);
    // Silence below 1e-9 reads as -180 dB rather than taking the log of zero.
    const float levelDb = envelope > 1e-9 ? 20.0f * std::log10(static_cast<float>(envelope)) : -180.0f;
    const double target = GainDb(levelDb);
    // More gain reduction uses the attack coefficient and less uses the release coefficient.
    gainDb_ += (target - gainDb_) * (target < gainDb_ ? attack : release);
    const float gain =
        std::exp(static_cast<float>((gainDb_ + makeupDb_) * 0.11512925464970229));  // ln(10) / 20
    float* y = out + f * channels_;
    if (delayed) {
      float* slot = delayLine_.data() + delayAt_ * channels_;
      for (int c = 0; c < channels_; ++c) {
        // The gain computed from the current frame is applied to the frame stored lookAheadFrames_
        // frames earlier, so the reduction is in place before the peak leaves the ring.
        y[c] = slot[c] * gain;
        slot[c] = x[c];
      }
      delayAt_ = (delayAt_ + 1) % static_cast<size_t>(lookAheadFrames_);
    } else {
      for (int c = 0; c < channels_; ++c) y[c] = x[c] * gain;
    }
  }
}

}  // namespace sonvale
