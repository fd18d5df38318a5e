// The effect commands: the effect each makes, its caption and pass, and the run over the document.
#include "effects/effectcommands.h"

#include <stdexcept>

#include "effects/dynamicseffects.h"
#include "effects/fadeeffect.h"
#include "effects/filtereffects.h"
#include "effects/freqanalyzer.h"
#include "effects/repaireffects.h"
#include "effects/volumeeffects.h"
#include "engine/wavfile.h"

namespace sonvale {
namespace {

using TRun = Twavefile::TEffectRun;

// Everything one run of a command needs: its effect, its pass, its progress caption and the operation Undo
// names.
struct TCommandRun {
  // The run owns the effect until RunEffectCommand moves it into the document, or MakeEffect hands
  // it to its caller.
  std::unique_ptr<TEffect> effect;
  TRun run;
  const char* caption;
  TUndoOperation undoOperation;
  // Only Reverse sets this; every other command keeps the default, false.
  bool reverseRead = false;
};

// Each case builds the run by aggregate initialisation, one case per enumerator; `rangeLength` is
// used only by the two fades.
TCommandRun Prepare(TEffectCommand command, const TEffectContext& c, int64_t rangeLength) {
  using C = TEffectCommand;
  using U = TUndoOperation;
  switch (command) {
    case C::Normalize:
      // Both normalizations use TwoPass; every other command uses a single Pass.
      return {std::make_unique<TNormalize>(c), TRun::TwoPass, "Normalizing Audio File...", U::Normalize};
    case C::LoudnessNormalize:
      return {std::make_unique<TLoudness>(c), TRun::TwoPass, "Loudness Normalization...", U::Loudness};
    case C::ChangeVolume:
      return {std::make_unique<TAmplify>(c), TRun::Pass, "Changing Volume...", U::ChangeVolume};
    case C::FadeIn:
      // The third argument picks the direction: true for a fade in, false for a fade out, each
      // spanning rangeLength frames.
      return {std::make_unique<TFade>(c, rangeLength, true), TRun::Pass, "Fading In...", U::FadeIn};
    case C::FadeOut:
      return {std::make_unique<TFade>(c, rangeLength, false), TRun::Pass, "Fading Out...", U::FadeOut};
    case C::Invert:
      return {std::make_unique<TInvert>(c), TRun::Pass, "Inverting Audio File...", U::Invert};
    case C::Reverse:
      return {std::make_unique<TReverse>(c), TRun::Pass, "Reversing Audio File...", U::Reverse,
              /*reverseRead=*/true};
    case C::ApplyFilter:
      return {std::make_unique<TRBJFilter>(c), TRun::Pass, "Filtering...", U::Filter};
    case C::Equalize:
      return {std::make_unique<TGEQFilter>(c), TRun::Pass, "Equalizing...", U::Equalize};
    case C::Smooth:
      return {std::make_unique<TSmooth>(c), TRun::Pass, "Smoothing...", U::Smooth};
    case C::NoiseGate:
      return {std::make_unique<TNGFilter>(c), TRun::Pass, "Applying Noise Gate...", U::NoiseGate};
    case C::Limiter:
      return {std::make_unique<TLimiter>(c), TRun::Pass, "Applying Limiter...", U::Limiter};
    case C::Compressor:
      return {std::make_unique<TLACompressor>(c), TRun::Pass, "Applying Compressor...", U::Compressor};
    case C::Declick:
      return {std::make_unique<TDeclickerFilter>(c), TRun::Pass, "Performing Click Removal...", U::Declick};
  }
  // This is reached only for a value outside the enumerators, since every listed command returns
  // above.
  throw std::invalid_argument("unknown effect command");
}

}  // namespace

std::unique_ptr<TEffect> MakeEffect(TEffectCommand command, const TEffectContext& context,
                                    int64_t rangeLength) {
  // Only the effect is kept; the pass, caption and undo operation are dropped with the rest of the
  // run.
  return Prepare(command, context, rangeLength).effect;
}

bool RunEffectCommand(Twavefile& d, TEffectCommand command, TSelection s) {
  // Selection ends are inclusive, so start 100 and end 199 give 100 frames; without a selection
  // the range is the document's whole Length.
  TCommandRun r = Prepare(command, d.EffectContext(), s.has ? s.end + 1 - s.start : d.Length);
  // The effect is moved into the document, which runs it with the command's pass, caption and undo
  // operation and reports whether it ran.
  return d.ApplyEffect(std::move(r.effect), r.run, s, r.caption, r.reverseRead, r.undoOperation);
}

// Each named command below only forwards its enumerator to RunEffectCommand.
bool Normalize(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::Normalize, s);
}
bool LoudnessNormalize(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::LoudnessNormalize, s);
}
bool ChangeVolume(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::ChangeVolume, s);
}
bool FadeIn(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::FadeIn, s);
}
bool FadeOut(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::FadeOut, s);
}
bool Invert(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::Invert, s);
}
bool Reverse(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::Reverse, s);
}
bool ApplyFilter(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::ApplyFilter, s);
}
bool Equalize(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::Equalize, s);
}
bool Smooth(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::Smooth, s);
}
bool NoiseGate(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::NoiseGate, s);
}
bool Limiter(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::Limiter, s);
}
bool Compressor(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::Compressor, s);
}
bool Declick(Twavefile& d, TSelection s) {
  return RunEffectCommand(d, TEffectCommand::Declick, s);
}
namespace {

bool RunAnalysis(Twavefile& d, TSelection s, std::unique_ptr<TFrequencyAnalyzer> analyzer) {
  // The analysis runs with the Analysis pass and passes no reverse flag or undo operation, so
  // ApplyEffect's remaining parameters take their defaults.
  return d.ApplyEffect(std::move(analyzer), TRun::Analysis, s, "Performing Frequency Analysis...");
}

}  // namespace

bool FrequencyAnalysis(Twavefile& d, TSelection s, TSpectrum& spectrum) {
  // The analyzer is given the caller's spectrum for its result and keeps its own default fftSize
  // and windowType.
  return RunAnalysis(d, s, std::make_unique<TFrequencyAnalyzer>(d.EffectContext(), spectrum));
}
bool FrequencyAnalysis(Twavefile& d, TSelection s, TSpectrum& spectrum, int fftSize, int windowType) {
  auto analyzer = std::make_unique<TFrequencyAnalyzer>(d.EffectContext(), spectrum);
  // Both fields are set before the analyzer is handed to the document, so the run sees them.
  analyzer->fftSize = fftSize;
  analyzer->windowType = windowType;
  return RunAnalysis(d, s, std::move(analyzer));
}

}  // namespace sonvale
