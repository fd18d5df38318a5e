// The effect commands: each makes its effect, asks for its parameters and runs it over the selection (or the
// whole document) with the caption and pass of its command. Selection ends are inclusive. User-interface
// thread.
#pragma once

#include <cstdint>

namespace sonvale {

class Twavefile;
class TSpectrum;

struct TSelection {
  bool has = false;
  int64_t start = 0;
  int64_t end = 0;  // inclusive
};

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
// The spectrum of the selection (or the document) into `spectrum`.
bool FrequencyAnalysis(Twavefile& document, TSelection selection, TSpectrum& spectrum);

}  // namespace sonvale
