// The effect commands: each makes its effect, asks for its parameters and runs it over the selection (or the
// whole document) with the caption and pass of its command. Selection ends are inclusive. User-interface
// thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/effect.h"
#include "engine/framerange.h"

namespace sonvale {

class Twavefile;
class TSpectrum;

// The commands that change the audio through an effect. Declick stays last so that the check
// below sees a command missing from kEffectCommands, the list the front ends and their tests walk.
enum class TEffectCommand {
  Normalize,
  LoudnessNormalize,
  ChangeVolume,
  FadeIn,
  FadeOut,
  Invert,
  Reverse,
  ApplyFilter,
  Equalize,
  Smooth,
  NoiseGate,
  Limiter,
  Compressor,
  Declick,
};
inline constexpr std::array kEffectCommands = {
    TEffectCommand::Normalize,    TEffectCommand::LoudnessNormalize,
    TEffectCommand::ChangeVolume, TEffectCommand::FadeIn,
    TEffectCommand::FadeOut,      TEffectCommand::Invert,
    TEffectCommand::Reverse,      TEffectCommand::ApplyFilter,
    TEffectCommand::Equalize,     TEffectCommand::Smooth,
    TEffectCommand::NoiseGate,    TEffectCommand::Limiter,
    TEffectCommand::Compressor,   TEffectCommand::Declick};
static_assert(kEffectCommands.size() == static_cast<size_t>(TEffectCommand::Declick) + 1);

// A new effect of the command, with its dialog's defaults, for a document of `context` and a range of
// `rangeLength` frames (the span of a fade). The caller owns it.
std::unique_ptr<TEffect> MakeEffect(TEffectCommand command, const TEffectContext& context,
                                    int64_t rangeLength);

// Makes the command's effect for the document, asks for its parameters and runs it; false when it did not
// run.
bool RunEffectCommand(Twavefile& document, TEffectCommand command, TSelection selection);

bool Normalize(Twavefile& document, TSelection selection);
bool LoudnessNormalize(Twavefile& document, TSelection selection);
bool ChangeVolume(Twavefile& document, TSelection selection);
bool FadeIn(Twavefile& document, TSelection selection);
bool FadeOut(Twavefile& document, TSelection selection);
bool Invert(Twavefile& document, TSelection selection);
bool Reverse(Twavefile& document, TSelection selection);
bool ApplyFilter(Twavefile& document, TSelection selection);
bool Equalize(Twavefile& document, TSelection selection);
bool Smooth(Twavefile& document, TSelection selection);
bool NoiseGate(Twavefile& document, TSelection selection);
bool Limiter(Twavefile& document, TSelection selection);
bool Compressor(Twavefile& document, TSelection selection);
bool Declick(Twavefile& document, TSelection selection);
// The spectrum of the selection (or the document) into `spectrum`, with the analysis's default FFT size and
// window unless the host's setup changes them.
bool FrequencyAnalysis(Twavefile& document, TSelection selection, TSpectrum& spectrum);
// The same with an FFT of `fftSize` points and the window of `windowType`, which the host's setup receives.
bool FrequencyAnalysis(Twavefile& document, TSelection selection, TSpectrum& spectrum, int fftSize,
                       int windowType);

}  // namespace sonvale
