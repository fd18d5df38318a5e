// TEqualizer: a 31-band one-third-octave graphic equalizer, +-12 dB per band.
//
// Band k (1..31) is a peaking filter at the k-th frequency of the series 20 Hz .. 20 kHz with a
// one-third-octave bandwidth; a band at 0 dB is skipped, so a flat equalizer passes its input unchanged.
// Bands at or above 0.45 x the sample rate are left out.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dsp/biquad.h"

namespace sonvale {

class TEqualizer {
 public:
  static constexpr int kBands = 31;
  static const std::array<double, kBands>& CentreFrequencies();

  TEqualizer(int sampleRate, int channels);
  // band 1..31; gain in dB, clamped to +-12.
  void SetParam(int band, float gainDb);
  void Process(const float* in, float* out, int64_t frames);
  bool BandUsable(int band) const;

 private:
  int sampleRate_;
  int channels_;
  std::array<float, kBands> gains_{};
  std::vector<TBiquad> filters_;
};

}  // namespace sonvale
