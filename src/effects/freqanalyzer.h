// TSpectrum: the average power spectrum of a range, and TFrequencyAnalyzer, the effect that feeds it.
//
// The audio is cut into consecutive frames of N samples (the channels summed), windowed, transformed, and the
// power of each of the N/2 bins is averaged over the frames. Scaled so that a full-scale sine on one channel
// reads 0 dB at its bin. Configure and Finish run on the user-interface thread, Feed on the worker thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/effect.h"
#include "dsp/fft.h"

namespace sonvale {

inline constexpr int kSpectrumWindows = 11;
// Pixels left of the plot that hold the level labels; the frequency axis starts there.
inline constexpr int kSpectrumLabelWidth = 38;

// a * b / c rounded half away from zero (the product taken in double precision); -1 when c is 0. The
// picture's grid, curve and read-out place everything with it.
int64_t MulDiv(int64_t a, int64_t b, int64_t c);
const char* SpectrumWindowName(int type);
// Window coefficient i of N for window type 0..10.
double SpectrumWindow(int type, int i, int n);

class TSpectrum {
 public:
  void Configure(int n, int channels, int windowType, int sampleRate);
  void Feed(const float* samples, int64_t frames);
  void Finish();
  // 120 when there is no spectrum or the bin has no power; otherwise -10 log10(power).
  float Attenuation(int bin) const;
  // The frequency and level under pixel column x of a plot whose right edge is plotRight (kSpectrumLabelWidth
  // px of labels on the left); false outside the plot or before a spectrum exists.
  bool ReadAt(int x, int plotRight, int& frequency, float& level) const;

  bool Ready() const { return ready_; }
  int Bins() const { return bins_; }
  int SampleRate() const { return rate_; }
  int Size() const { return n_; }

 private:
  void Transform();

  int n_ = 1024, bins_ = 512, rate_ = 44100, channels_ = 1, windowType_ = 2;
  std::vector<float> window_;
  float windowSum_ = 0;
  std::vector<float> input_;
  size_t fill_ = 0;
  std::vector<float> work_;
  std::vector<double> power_;
  int64_t frames_ = 0;
  std::unique_ptr<TFFT> fft_;
  bool ready_ = false;
};

class TFrequencyAnalyzer : public TEffect {
 public:
  TFrequencyAnalyzer(const TEffectContext& context, TSpectrum& spectrum)
      : TEffect(context), spectrum_(spectrum) {}
  // The window's choices: FFT size (32..32768) and window type.
  int fftSize = 1024;
  int windowType = 2;

  bool Setup(bool hasSelection) override;
  int Analyze(const float* samples, int64_t frames) override;
  void AnalysisDone() override { spectrum_.Finish(); }
  bool NeedsAudio() const override { return false; }

 private:
  TSpectrum& spectrum_;
};

}  // namespace sonvale
