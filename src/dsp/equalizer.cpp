// TEqualizer: the 31 peaking bands and their cascade.
#include "dsp/equalizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sonvale {
namespace {

// Q of a one-third-octave band: f0 / bandwidth with the edges a sixth of an octave either side.
const double kThirdOctaveQ = std::sqrt(std::pow(2.0, 1.0 / 3.0)) / (std::pow(2.0, 1.0 / 3.0) - 1.0);

}  // namespace

// The 31 centres form the standard one-third-octave series from 20 Hz to 20 kHz; the static array
// is built on the first call and shared by every equalizer.
const std::array<double, TEqualizer::kBands>& TEqualizer::CentreFrequencies() {
  static const std::array<double, kBands> frequencies = {
      20,  25,   31.5, 40,   50,   63,   80,   100,  125,  160,  200,  250,   315,   400,   500,  630,
      800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
  return frequencies;
}

TEqualizer::TEqualizer(int sampleRate, int channels)
    : sampleRate_(sampleRate), channels_(channels), filters_(kBands, TBiquad(channels)) {}

bool TEqualizer::BandUsable(int band) const {
  // The range is checked before indexing, so band 0 or 32 gives false without reading the array;
  // at 44100 Hz the limit is 19845 Hz, so band 31 (20 kHz) is out and band 30 (16 kHz) is in.
  return band >= 1 && band <= kBands && CentreFrequencies()[band - 1] < 0.45 * sampleRate_;
}

void TEqualizer::SetParam(int band, float gainDb) {
  if (band < 1 || band > kBands) return;
  // An out-of-range band has already returned with nothing stored; a request of 15.0 is stored as
  // 12.0, and the coefficients are always recomputed from the clamped value.
  gains_[band - 1] = std::clamp(gainDb, -12.0f, 12.0f);
  filters_[band - 1].SetCoefficients(
      BiquadCoefficients(kPeak, CentreFrequencies()[band - 1], sampleRate_, kThirdOctaveQ, gains_[band - 1]));
}

void TEqualizer::Process(const float* in, float* out, int64_t frames) {
  if (in != out) std::memcpy(out, in, static_cast<size_t>(frames) * channels_ * sizeof(float));
  for (int band = 1; band <= kBands; ++band) {
    // Bands run in ascending order, each filtering `out` in place, so they act in series; a band
    // at 0 dB or above the usable limit is skipped, and its filter state does not advance.
    if (gains_[band - 1] == 0.0f || !BandUsable(band)) continue;
    filters_[band - 1].ProcessInterleaved(out, frames);
  }
}

}  // namespace sonvale
