#include "effectoptions.h"

#include <cmath>
#include <sstream>

#include "cliargs.h"
#include "dynamicseffects.h"
#include "effectcommands.h"
#include "fade.h"
#include "fadeeffect.h"
#include "filtereffects.h"
#include "repaireffects.h"
#include "volumeeffects.h"
#include "wavfile.h"

namespace sonvale::cli {
namespace {

// A number in [lo, hi]; EUsage naming the range otherwise.
double Number(const std::string& option, const std::string& what, const std::string& text, double lo,
              double hi) {
  size_t used = 0;
  double value = NAN;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
  }
  if (used != text.size() || !(value >= lo && value <= hi)) {
    std::ostringstream range;
    range << option << ": " << what << " is from " << lo << " to " << hi << ", not '" << text << "'";
    throw EUsage(range.str());
  }
  return value;
}

// A dialog value in tenths: the track bar's position.
int Tenths(const std::string& option, const std::string& what, const std::string& text, double lo,
           double hi) {
  return static_cast<int>(std::lround(Number(option, what, text, lo, hi) * 10));
}

int Curve(const std::string& option, const std::string& text) {
  for (int c = 0; c < kFadeCurves; ++c) {
    if (text == std::to_string(c) || text == FadeCurveName(c)) return c;
  }
  std::string names;
  for (int c = 0; c < kFadeCurves; ++c) names += std::string(c ? ", " : "") + "\"" + FadeCurveName(c) + "\"";
  throw EUsage(option + ": the curve is 0 to 15 or one of " + names);
}

template <class Effect>
std::function<void(TEffect&)> For(std::function<void(Effect&)> set) {
  return [set](TEffect& effect) {
    if (auto* typed = dynamic_cast<Effect*>(&effect)) set(*typed);
  };
}

using TArgsList = std::vector<std::string>;

}  // namespace

const std::vector<std::pair<std::string, TEffectOperation>>& EffectOperations() {
  static const std::vector<std::pair<std::string, TEffectOperation>> operations = {
      {"--normalize",
       {[](const TArgsList& a) {
          const int percent = static_cast<int>(Number("--normalize", "the volume (%)", a[0], 1, 100));
          const bool dc = std::find(a.begin() + 1, a.end(), "--dc") != a.end();
          const bool independent = std::find(a.begin() + 1, a.end(), "--independent") != a.end();
          return For<TNormalize>([=](TNormalize& e) {
            e.percent = percent;
            e.removeDc = dc;
            e.independent = independent;
          });
        },
        1}},
      {"--volume",
       {[](const TArgsList& a) {
          const int percent = static_cast<int>(Number("--volume", "the volume (%)", a[0], 1, 200));
          return For<TAmplify>([=](TAmplify& e) { e.percent = percent; });
        },
        1}},
      {"--loudness",
       {[](const TArgsList& a) {
          const int position = Tenths("--loudness", "the target (LUFS)", a[0], -40, 0);
          return For<TLoudness>([=](TLoudness& e) { e.position = position; });
        },
        1}},
      {"--fade-in",
       {[](const TArgsList& a) {
          const int curve = Curve("--fade-in", a[0]);
          return For<TFade>([=](TFade& e) { e.curve = curve; });
        },
        1}},
      {"--fade-out",
       {[](const TArgsList& a) {
          const int curve = Curve("--fade-out", a[0]);
          return For<TFade>([=](TFade& e) { e.curve = curve; });
        },
        1}},
      {"--invert", {[](const TArgsList&) { return std::function<void(TEffect&)>(); }, 0}},
      {"--reverse", {[](const TArgsList&) { return std::function<void(TEffect&)>(); }, 0}},
      {"--filter",
       {[](const TArgsList& a) {
          static const char* types[] = {"lowpass", "highpass", "bandpass", "bandstop",
                                        "peak",    "lowshelf", "highshelf"};
          const auto found = std::find(std::begin(types), std::end(types), a[0]);
          if (found == std::end(types)) {
            throw EUsage(
                "--filter: the type is lowpass, highpass, bandpass, bandstop, peak, lowshelf or highshelf");
          }
          const int type = static_cast<int>(found - std::begin(types));
          const int frequency = static_cast<int>(Number("--filter", "the frequency (Hz)", a[1], 20, 47999));
          const int q = Tenths("--filter", "Q", a[2], 0.1, 10);
          const int gain = static_cast<int>(Number("--filter", "the gain (dB)", a[3], -30, 30));
          return For<TRBJFilter>([=](TRBJFilter& e) {
            if (frequency > e.MaxFrequency()) {
              throw EUsage("--filter: the frequency is from 20 to " + std::to_string(e.MaxFrequency()) +
                           " Hz at this sample rate");
            }
            e.type = type;
            e.frequency = frequency;
            e.qPosition = q;
            e.gain = gain;
          });
        },
        4}},
      {"--eq",
       {[](const TArgsList& a) {
          std::vector<int> positions;
          std::stringstream list(a[0]);
          for (std::string value; std::getline(list, value, ',');) {
            positions.push_back(-Tenths("--eq", "a band's gain (dB)", value, -12, 12));
          }
          if (positions.size() != 31) throw EUsage("--eq takes 31 gains in dB, separated by commas");
          return For<TGEQFilter>(
              [=](TGEQFilter& e) { std::copy(positions.begin(), positions.end(), e.positions.begin()); });
        },
        1}},
      {"--smooth",
       {[](const TArgsList& a) {
          const int length = static_cast<int>(Number("--smooth", "the length (samples)", a[0], 2, 80));
          return For<TSmooth>([=](TSmooth& e) { e.length = length; });
        },
        1}},
      {"--gate",
       {[](const TArgsList& a) {
          const std::array<int, 4> p = {Tenths("--gate", "the attack (ms)", a[0], 0.1, 500),
                                        Tenths("--gate", "the release (ms)", a[1], 0.1, 500),
                                        Tenths("--gate", "the threshold (dB)", a[2], -60, 0),
                                        Tenths("--gate", "the makeup (dB)", a[3], -30, 30)};
          return For<TNGFilter>([=](TNGFilter& e) { e.positions = p; });
        },
        4}},
      {"--limiter",
       {[](const TArgsList& a) {
          const std::array<int, 3> p = {Tenths("--limiter", "the release (ms)", a[0], 1, 100),
                                        Tenths("--limiter", "the ceiling (dB)", a[1], -30, 0),
                                        Tenths("--limiter", "the threshold (dB)", a[2], -30, 0)};
          return For<TLimiter>([=](TLimiter& e) { e.positions = p; });
        },
        3}},
      {"--compressor",
       {[](const TArgsList& a) {
          const std::array<int, 6> p = {Tenths("--compressor", "the threshold (dB)", a[0], -50, 10),
                                        Tenths("--compressor", "the knee (dB)", a[1], 0, 30),
                                        Tenths("--compressor", "the attack (ms)", a[2], 0.1, 100),
                                        Tenths("--compressor", "the release (ms)", a[3], 1, 800),
                                        Tenths("--compressor", "the ratio", a[4], 1, 16),
                                        Tenths("--compressor", "the makeup (dB)", a[5], -10, 20)};
          return For<TLACompressor>([=](TLACompressor& e) { e.positions = p; });
        },
        6}},
      {"--declick",
       {[](const TArgsList& a) {
          const std::array<int, 3> p = {Tenths("--declick", "the threshold", a[0], 1, 12),
                                        Tenths("--declick", "the fusion", a[1], 1, 30),
                                        Tenths("--declick", "the burst (samples)", a[2], 10, 200)};
          return For<TDeclickerFilter>([=](TDeclickerFilter& e) { e.positions = p; });
        },
        3}},
  };
  return operations;
}

const TEffectOperation* FindEffectOperation(const std::string& name) {
  for (const auto& [option, operation] : EffectOperations()) {
    if (option == name) return &operation;
  }
  return nullptr;
}

bool RunEffectCommand(const std::string& name, Twavefile& d, bool has, int64_t selEnd, int64_t selStart) {
  const TSelection s{has, selStart, selEnd};
  if (name == "--normalize") return Normalize(d, s);
  if (name == "--volume") return ChangeVolume(d, s);
  if (name == "--loudness") return LoudnessNormalize(d, s);
  if (name == "--fade-in") return FadeIn(d, s);
  if (name == "--fade-out") return FadeOut(d, s);
  if (name == "--invert") return Invert(d, s);
  if (name == "--reverse") return Reverse(d, s);
  if (name == "--filter") return ApplyFilter(d, s);
  if (name == "--eq") return Equalize(d, s);
  if (name == "--smooth") return Smooth(d, s);
  if (name == "--gate") return NoiseGate(d, s);
  if (name == "--limiter") return Limiter(d, s);
  if (name == "--compressor") return Compressor(d, s);
  if (name == "--declick") return Declick(d, s);
  return false;
}

}  // namespace sonvale::cli
