// Biquad coefficients of the seven filter types, their magnitude response, and the stereo filter loop.
#include "dsp/biquad.h"

#include <cmath>
#include <numbers>

namespace sonvale {

// Tuned by the bilinear transform, where K = tan(pi * f / rate) is the pre-warped frequency. Each
// case scales by n, the reciprocal of the denominator's constant term, so the leading denominator
// coefficient is 1 and only b1 and b2 are stored. Example: low pass at f = rate / 4 with q =
// 0.7071 gives K = 1 and n = 0.2929, so a0 = 0.2929, a1 = 0.5858, b1 = 0 and b2 = 0.1716. DC gain
// is 1.1716 / 1.1716 = 1.
TBiquadCoefficients BiquadCoefficients(int type, double frequency, double sampleRate, double q,
                                       double gainDb) {
  const double K = std::tan(std::numbers::pi * frequency / sampleRate);
  const double K2 = K * K;
  // The linear amplitude of the gain's magnitude, for example 6 dB or -6 dB gives V = 1.995. The
  // sign of gainDb selects the branch, not V.
  const double V = std::pow(10.0, std::fabs(gainDb) / 20.0);
  const double r2 = std::numbers::sqrt2;
  const double r2V = std::sqrt(2.0 * V);
  TBiquadCoefficients c;
  double n;
  switch (type) {
    // The four types without gain share a denominator and differ only in their numerators.
    case kLowPass:
      n = 1 / (1 + K / q + K2);
      c.a0 = K2 * n, c.a1 = 2 * c.a0, c.a2 = c.a0;
      c.b1 = 2 * (K2 - 1) * n, c.b2 = (1 - K / q + K2) * n;
      break;
    case kHighPass:
      n = 1 / (1 + K / q + K2);
      c.a0 = n, c.a1 = -2 * c.a0, c.a2 = c.a0;
      c.b1 = 2 * (K2 - 1) * n, c.b2 = (1 - K / q + K2) * n;
      break;
    case kBandPass:
      n = 1 / (1 + K / q + K2);
      c.a0 = K / q * n, c.a1 = 0, c.a2 = -c.a0;
      c.b1 = 2 * (K2 - 1) * n, c.b2 = (1 - K / q + K2) * n;
      break;
    case kBandStop:
      n = 1 / (1 + K / q + K2);
      c.a0 = (1 + K2) * n, c.a1 = 2 * (K2 - 1) * n, c.a2 = c.a0;
      c.b1 = c.a1, c.b2 = (1 - K / q + K2) * n;
      break;
    // A cut is the exact inverse of the boost of the same size: numerator and denominator trade
    // the V terms, so +6 dB followed by -6 dB at the same frequency and Q cancels.
    case kPeak:
      if (gainDb >= 0) {
        n = 1 / (1 + K / q + K2);
        c.a0 = (1 + V * K / q + K2) * n, c.a1 = 2 * (K2 - 1) * n, c.a2 = (1 - V * K / q + K2) * n;
        c.b1 = c.a1, c.b2 = (1 - K / q + K2) * n;
      } else {
        n = 1 / (1 + V * K / q + K2);
        c.a0 = (1 + K / q + K2) * n, c.a1 = 2 * (K2 - 1) * n, c.a2 = (1 - K / q + K2) * n;
        c.b1 = c.a1, c.b2 = (1 - V * K / q + K2) * n;
      }
      break;
    // The shelves use a fixed Q of 1/sqrt2 (r2) and ignore q. As with the peak, the cut branches
    // invert the boost branches.
    case kLowShelf:
      if (gainDb >= 0) {
        n = 1 / (1 + r2 * K + K2);
        c.a0 = (1 + r2V * K + V * K2) * n, c.a1 = 2 * (V * K2 - 1) * n, c.a2 = (1 - r2V * K + V * K2) * n;
        c.b1 = 2 * (K2 - 1) * n, c.b2 = (1 - r2 * K + K2) * n;
      } else {
        n = 1 / (1 + r2V * K + V * K2);
        c.a0 = (1 + r2 * K + K2) * n, c.a1 = 2 * (K2 - 1) * n, c.a2 = (1 - r2 * K + K2) * n;
        c.b1 = 2 * (V * K2 - 1) * n, c.b2 = (1 - r2V * K + V * K2) * n;
      }
      break;
    case kHighShelf:
      if (gainDb >= 0) {
        n = 1 / (1 + r2 * K + K2);
        c.a0 = (V + r2V * K + K2) * n, c.a1 = 2 * (K2 - V) * n, c.a2 = (V - r2V * K + K2) * n;
        c.b1 = 2 * (K2 - 1) * n, c.b2 = (1 - r2 * K + K2) * n;
      } else {
        n = 1 / (V + r2V * K + K2);
        c.a0 = (1 + r2 * K + K2) * n, c.a1 = 2 * (K2 - 1) * n, c.a2 = (1 - r2 * K + K2) * n;
        c.b1 = 2 * (K2 - V) * n, c.b2 = (V - r2V * K + K2) * n;
      }
      break;
    // An unknown type keeps the default coefficients: a0 = 1 and the rest 0, which passes the
    // signal through unchanged.
    default:
      break;
  }
  return c;
}

// Evaluates |H(e^jw)|^2 in the sin^2(w/2) form, which keeps its precision at low frequencies. At w
// = 0, phi is 0 and the result reduces to the DC gain ratio in dB.
double BiquadResponseDb(const TBiquadCoefficients& c, double w) {
  const double phi = std::pow(std::sin(w / 2), 2);
  const double num = std::pow(c.a0 + c.a1 + c.a2, 2) -
                     4 * (c.a0 * c.a1 + 4 * c.a0 * c.a2 + c.a1 * c.a2) * phi + 16 * c.a0 * c.a2 * phi * phi;
  const double den =
      std::pow(1 + c.b1 + c.b2, 2) - 4 * (c.b1 + 4 * c.b2 + c.b1 * c.b2) * phi + 16 * c.b2 * phi * phi;
  // A zero numerator gives -inf and 0/0 gives NaN. Both come out as -200.
  const double level = 10 * std::log10(num / den);
  return std::isfinite(level) ? level : -200.0;
}

TBiquad::TBiquad(int channels) : channels_(channels), s1_(channels, 0.0), s2_(channels, 0.0) {}

void TBiquad::Set(int type, double relativeFrequency, double q, double gainDb) {
  // With a sample rate of 1 the frequency is a fraction of the rate, for example 1000 Hz at 44100
  // Hz is 0.02268. Values near 0.5 drive tan towards infinity.
  c_ = BiquadCoefficients(type, relativeFrequency, 1.0, q, gainDb);
}

void TBiquad::Reset() {
  std::fill(s1_.begin(), s1_.end(), 0.0);
  std::fill(s2_.begin(), s2_.end(), 0.0);
}

void TBiquad::ProcessInterleaved(float* buffer, int64_t frames) {
  // Coefficients are read once per block, so a Set between blocks takes effect at the next block
  // boundary.
  const TBiquadCoefficients c = c_;
  if (channels_ == 2) {
    // Both channels in one loop: two independent recursions keep the arithmetic units busy where one would
    // wait on its own result.
    double l1 = s1_[0], l2 = s2_[0], r1 = s1_[1], r2 = s2_[1];
    for (int64_t f = 0; f < frames; ++f) {
      const double inL = buffer[2 * f], inR = buffer[2 * f + 1];
      // Transposed direct form II: the output is a0 * in plus the first state, and each state then
      // takes its share of the input and the fed-back output.
      const double outL = c.a0 * inL + l1, outR = c.a0 * inR + r1;
      l1 = c.a1 * inL - c.b1 * outL + l2;
      r1 = c.a1 * inR - c.b1 * outR + r2;
      l2 = c.a2 * inL - c.b2 * outL;
      r2 = c.a2 * inR - c.b2 * outR;
      buffer[2 * f] = static_cast<float>(outL);
      buffer[2 * f + 1] = static_cast<float>(outR);
    }
    // The carried state is written back so that the next block continues the recursion without a
    // seam. Tiny values are flushed to zero, as in the general loop.
    s1_[0] = std::fabs(l1) < 1e-30 ? 0.0 : l1;
    s2_[0] = std::fabs(l2) < 1e-30 ? 0.0 : l2;
    s1_[1] = std::fabs(r1) < 1e-30 ? 0.0 : r1;
    s2_[1] = std::fabs(r2) < 1e-30 ? 0.0 : r2;
    return;
  }
  for (int ch = 0; ch < channels_; ++ch) {
    double s1 = s1_[ch];
    double s2 = s2_[ch];
    float* x = buffer + ch;
    // Walks one channel through the interleaved buffer, stepping by the channel count.
    for (int64_t f = 0; f < frames; ++f, x += channels_) {
      const double in = *x;
      const double out = c.a0 * in + s1;
      s1 = c.a1 * in - c.b1 * out + s2;
      s2 = c.a2 * in - c.b2 * out;
      *x = static_cast<float>(out);
    }
    // Keep denormals out of the recursion once the input has gone silent.
    s1_[ch] = std::fabs(s1) < 1e-30 ? 0.0 : s1;
    s2_[ch] = std::fabs(s2) < 1e-30 ? 0.0 : s2;
  }
}

}  // namespace sonvale
