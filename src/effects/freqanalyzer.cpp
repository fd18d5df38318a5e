// TSpectrum (windows, averaging, scaling) and TFrequencyAnalyzer, the effect that feeds it.
#include "effects/freqanalyzer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/documenthost.h"

namespace sonvale {

int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
  // Example: MulDiv(22050, 100, 400) is 5512.5, rounded to 5513.
  return c == 0 ? -1 : static_cast<int64_t>(std::llround(static_cast<double>(a) * b / c));
}

const char* SpectrumWindowName(int type) {
  static const char* const names[kSpectrumWindows] = {
      "Rectangular",    "Hamming", "Hanning", "Blackman", "Bartlett", "BartlettHann",
      "BlackmanHarris", "Cosine",  "Flattop", "Gaussian", "Nuttall"};
  // A type outside the table gets an empty name instead of a read past its end.
  return type >= 0 && type < kSpectrumWindows ? names[type] : "";
}

double SpectrumWindow(int type, int i, int n) {
  // Dividing by N - 1 puts the ends of the window at i = 0 and i = N - 1: for type 2 the
  // coefficient is 0 at both ends and 1 at i = (N - 1) / 2.
  const double m = n - 1;
  const double pi = std::numbers::pi;
  const double c1 = std::cos(2 * pi * i / m), c2 = std::cos(4 * pi * i / m), c3 = std::cos(6 * pi * i / m);
  switch (type) {
    case 0:
      return 1.0;
    case 1:
      return 0.53836 - 0.46164 * c1;
    case 2:
      return 0.5 * (1 - c1);
    case 3:
      return 0.36111 - 0.48819 * c1 + 0.14128 * c2 - 0.01168 * c3;
    case 4:
      return (2 / m) * (m / 2 - std::fabs(i - m / 2));
    case 5:
      return 0.62 - 0.48 * std::fabs(i / m - 0.5) - 0.38 * c1;
    case 6:
      return 0.35875 - 0.48829 * c1 + 0.14128 * c2 - 0.01168 * c3;
    case 7:
      return std::sin(pi * i / m);
    case 8:
      return 1 - 1.93 * c1 + 1.29 * c2 - 0.388 * c3 + 0.032 * std::cos(8 * pi * i / m);
    case 9: {
      const double x = (i - m / 2) / (0.3 * m / 2);
      return std::exp(-0.5 * x * x);
    }
    case 10:
      return 0.355768 - 0.487396 * c1 + 0.144232 * c2 - 0.012604 * c3;
    default:
      return 1.0;
  }
}

void TSpectrum::Configure(int n, int channels, int windowType, int sampleRate) {
  // Everything is rebuilt, so the spectrum reads as not ready until Finish has run over the new
  // audio.
  ready_ = false;
  rate_ = sampleRate;
  n_ = n;
  bins_ = n / 2;
  channels_ = channels;
  windowType_ = windowType;
  window_.resize(static_cast<size_t>(n));
  windowSum_ = 0;
  for (int i = 0; i < n; ++i) {
    window_[i] = static_cast<float>(SpectrumWindow(windowType, i, n));
    // The sum of the window is kept for Finish, which divides out the window's mean gain.
    windowSum_ += window_[i];
  }
  fft_ = std::make_unique<TFFT>(n);
  work_.assign(static_cast<size_t>(n), 0.0f);
  // One frame of N samples of every channel, interleaved as Feed receives them.
  input_.assign(static_cast<size_t>(n) * channels, 0.0f);
  fill_ = 0;
  power_.assign(static_cast<size_t>(bins_) + 1, 0.0);
  frames_ = 0;
}

void TSpectrum::Feed(const float* samples, int64_t frames) {
  int64_t n = frames * channels_;
  while (n > 0) {
    // Copies as much as still fits, and each full buffer is transformed at once, so frames follow
    // each other without overlap. With N = 1024 and 2 channels, 1500 frames fill the 2048 floats
    // once and leave 952 waiting.
    const int64_t take = std::min<int64_t>(n, static_cast<int64_t>(input_.size() - fill_));
    std::copy(samples, samples + take, input_.begin() + static_cast<int64_t>(fill_));
    fill_ += static_cast<size_t>(take);
    samples += take;
    n -= take;
    if (fill_ == input_.size()) {
      Transform();
      fill_ = 0;
    }
  }
}

void TSpectrum::Transform() {
  for (int i = 0; i < n_; ++i) {
    float sum = 0;
    for (int c = 0; c < channels_; ++c) sum += input_[static_cast<size_t>(i) * channels_ + c];
    // The channels are summed before the window is applied, so the spectrum is that of their sum.
    work_[i] = sum * window_[i];
  }
  fft_->Process(work_.data());
  for (int k = 0; k < bins_; ++k) {
    const double re = work_[2 * k];
    const double im = work_[2 * k + 1];
    // Power adds up over the frames; frames_ counts them so Finish can average.
    power_[k] += re * re + im * im;
  }
  ++frames_;
}

void TSpectrum::Finish() {
  if (fill_ > 0 && fft_) {
    // A partial last frame is padded with zeros and still counted as a whole frame.
    std::fill(input_.begin() + static_cast<int64_t>(fill_), input_.end(), 0.0f);
    Transform();
  }
  fft_.reset();
  fill_ = 0;
  if (frames_ > 0) {
    // Divides out the bin count and the window's mean gain (windowSum / N, near 0.5 for Hanning)
    // and averages over the frames.
    const double scale = std::pow((1.0 / bins_) / (windowSum_ / n_), 2) / static_cast<double>(frames_);
    for (double& p : power_) p *= scale;
  }
  ready_ = true;
  work_.clear();
}

float TSpectrum::Attenuation(int bin) const {
  if (!ready_ || bin < 0 || bin >= static_cast<int>(power_.size()) || power_[bin] == 0) return 120.0f;
  // Power 0.01 gives 20, which ReadAt shows as a level of -20; a non-finite result also falls back
  // to 120.
  const double attenuation = -10.0 * std::log10(power_[bin]);
  return std::isfinite(attenuation) ? static_cast<float>(attenuation) : 120.0f;
}

bool TSpectrum::ReadAt(int x, int plotRight, int& frequency, float& level) const {
  const int left = kSpectrumLabelWidth;
  if (!ready_ || x <= left || plotRight <= left) return false;
  // Example: a plot from 38 to 438 at 44100 Hz with N = 1024, x = 238 reads 11025 Hz and the level
  // of bin MulDiv(511, 200, 400) = 256.
  frequency = static_cast<int>(MulDiv(rate_ / 2, x - left, plotRight - left));
  level = -Attenuation(static_cast<int>(MulDiv(bins_ - 1, x - left, plotRight - left)));
  return true;
}

bool TFrequencyAnalyzer::Setup(bool hasSelection) {
  const bool ok = Context.host.SetupEffect(*this, hasSelection);
  // The spectrum is reset only when the setup succeeded.
  if (ok) spectrum_.Configure(fftSize, Context.channels, windowType, Context.sampleRate);
  return ok;
}

int TFrequencyAnalyzer::Analyze(const float* samples, int64_t frames) {
  spectrum_.Feed(samples, frames);
  return static_cast<int>(frames);
}

}  // namespace sonvale
