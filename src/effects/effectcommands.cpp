#include "effectcommands.h"

#include "dynamicseffects.h"
#include "fadeeffect.h"
#include "filtereffects.h"
#include "freqanalyzer.h"
#include "repaireffects.h"
#include "volumeeffects.h"
#include "wavfile.h"

namespace sonvale {
namespace {

using TRun = Twavefile::TEffectRun;

bool Run(Twavefile& d, std::unique_ptr<TEffect> effect, TRun run, TSelection s, const char* caption,
         bool reverseRead = false) {
  return d.ApplyEffect(std::move(effect), run, s.has, s.end, s.start, caption, reverseRead);
}

int64_t RangeLength(const Twavefile& d, TSelection s) {
  return s.has ? s.end + 1 - s.start : d.Length;
}

}  // namespace

bool Normalize(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TNormalize>(d), TRun::TwoPass, s, "Normalizing Audio File...");
}
bool LoudnessNormalize(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TLoudness>(d), TRun::TwoPass, s, "Loudness Normalization...");
}
bool ChangeVolume(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TAmplify>(d), TRun::Pass, s, "Changing Volume...");
}
bool FadeIn(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TFade>(d, RangeLength(d, s), true), TRun::Pass, s, "Fading In...");
}
bool FadeOut(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TFade>(d, RangeLength(d, s), false), TRun::Pass, s, "Fading Out...");
}
bool Invert(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TInvert>(d), TRun::Pass, s, "Inverting Audio File...");
}
bool Reverse(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TReverse>(d), TRun::Pass, s, "Reversing Audio File...",
             /*reverseRead=*/true);
}
bool ApplyFilter(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TRBJFilter>(d), TRun::Pass, s, "Filtering...");
}
bool Equalize(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TGEQFilter>(d), TRun::Pass, s, "Equalizing...");
}
bool Smooth(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TSmooth>(d), TRun::Pass, s, "Smoothing...");
}
bool NoiseGate(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TNGFilter>(d), TRun::Pass, s, "Applying Noise Gate...");
}
bool Limiter(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TLimiter>(d), TRun::Pass, s, "Applying Limiter...");
}
bool Compressor(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TLACompressor>(d), TRun::Pass, s, "Applying Compressor...");
}
bool Declick(Twavefile& d, TSelection s) {
  return Run(d, std::make_unique<TDeclickerFilter>(d), TRun::Pass, s, "Performing Click Removal...");
}
bool FrequencyAnalysis(Twavefile& d, TSelection s, TSpectrum& spectrum) {
  return Run(d, std::make_unique<TFrequencyAnalyzer>(d, spectrum), TRun::Analysis, s,
             "Performing Frequency Analysis...");
}

}  // namespace sonvale
