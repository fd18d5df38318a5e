// Second-order IIR filters: the coefficients of the seven filter types, their magnitude response, and a
// per-channel filter over interleaved blocks.
//
// H(z) = (a0 + a1 z^-1 + a2 z^-2) / (1 + b1 z^-1 + b2 z^-2). One function computes the coefficients for both
// the processing and the response drawing, so the picture shows exactly the filter that is applied.
#pragma once

#include <cstdint>
#include <vector>

namespace sonvale {

enum TBiquadType { kLowPass = 0, kHighPass, kBandPass, kBandStop, kPeak, kLowShelf, kHighShelf };

struct TBiquadCoefficients {
  double a0 = 1, a1 = 0, a2 = 0, b1 = 0, b2 = 0;
};

// The coefficients for `type` at `frequency` Hz of `sampleRate`, Q and gain in dB (peak and shelves).
TBiquadCoefficients BiquadCoefficients(int type, double frequency, double sampleRate, double q,
                                       double gainDb);

// The magnitude response in dB at w = pi * f / (rate / 2) (0..pi); -200 where it is zero.
double BiquadResponseDb(const TBiquadCoefficients& c, double w);

class TBiquad {
 public:
  explicit TBiquad(int channels);
  // New coefficients from (type, frequency / sample rate, Q, gain dB); the filter memory is kept.
  void Set(int type, double relativeFrequency, double q, double gainDb);
  void SetCoefficients(const TBiquadCoefficients& c) { c_ = c; }
  // Filters `frames` interleaved frames in place.
  void ProcessInterleaved(float* buffer, int64_t frames);
  void Reset();

 private:
  int channels_;
  TBiquadCoefficients c_;
  std::vector<double> s1_, s2_;  // transposed direct form II state per channel
};

}  // namespace sonvale
