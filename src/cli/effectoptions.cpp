// The effect operations of the command line: the answer of each effect kind, and the table of operations.
#include "cli/effectoptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include "cli/cliargs.h"
#include "effects/dynamicseffects.h"
#include "effects/effectcommands.h"
#include "dsp/fade.h"
#include "effects/fadeeffect.h"
#include "effects/filtereffects.h"
#include "effects/freqanalyzer.h"
#include "cli/names.h"
#include "effects/repaireffects.h"
#include "effects/volumeeffects.h"
#include "engine/wavfile.h"

namespace sonvale::cli {
namespace {

// A number in [lo, hi]; EUsage naming the range otherwise.
double Number(const std::string& option, const std::string& what, const std::string& text, double lo,
              double hi) {
  // stod throws on text without digits and on overflow; both leave `used` at 0. Empty text leaves
  // value as NaN. The single check below refuses every one of these cases.
  size_t used = 0;
  double value = NAN;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
  }
  // Written as "inside", so that NaN is outside the range too. Text with trailing characters, such
  // as "5dB", fails on `used`.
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
  // Rounds half away from zero: "-14.5" gives -145 and 0.25 gives 3.
  return static_cast<int>(std::lround(Number(option, what, text, lo, hi) * 10));
}

// A curve is given either as its index in plain decimal, compared as exact text, or as one of the
// FadeCurveName names. A name is looked up only after every index has been tried.
int Curve(const std::string& option, const std::string& text) {
  std::vector<std::string> names;
  for (int c = 0; c < kFadeCurves; ++c) {
    if (text == std::to_string(c)) return c;
    names.push_back(FadeCurveName(c));
  }
  // IndexOfName gives a negative index when no name matches, and that falls through to the error.
  if (const int c = IndexOfName(names, text); c >= 0) return c;
  std::string quoted;
  for (const std::string& name : names) quoted += (quoted.empty() ? "\"" : ", \"") + name + "\"";
  throw EUsage(option + ": the curve is 0 to 15 or one of " + quoted);
}

// What sets `set`'s values on an effect of Kind, the class this answer is registered for.
template <class Kind>
TEffectSetter For(std::function<void(Kind&)> set) {
  // The setter takes the base TEffect and hands `set` the Kind that the registry entry stands for.
  return [set](TEffect& effect) { set(AsKind<Kind>(effect)); };
}

// `arity` is how many values follow the operation's name. It is copied into every operation of
// this Kind by Operation below.
template <class Kind>
void Answer(TKindRegistry<TEffect, TEffectAnswer>& answers, int arity,
            std::function<TEffectSetter(const std::string& option, const TArgsList& values)> read) {
  // The answer is registered under the kind's type, and Operation finds it there by that same
  // type.
  answers.Add<Kind>({arity, std::move(read)});
}

TKindRegistry<TEffect, TEffectAnswer> MakeAnswers() {
  TKindRegistry<TEffect, TEffectAnswer> answers;
  Answer<TNormalize>(answers, 1, [](const std::string& option, const TArgsList& a) {
    // static_cast truncates: "99.9" gives 99.
    const int percent = static_cast<int>(Number(option, "the volume (%)", a[0], 1, 100));
    // The switches are looked for among any values after the first, so the list may be longer than
    // the arity.
    const bool dc = std::find(a.begin() + 1, a.end(), "--dc") != a.end();
    const bool independent = std::find(a.begin() + 1, a.end(), "--independent") != a.end();
    return For<TNormalize>([=](TNormalize& e) {
      e.percent = percent;
      e.removeDc = dc;
      e.independent = independent;
    });
  });
  Answer<TAmplify>(answers, 1, [](const std::string& option, const TArgsList& a) {
    const int percent = static_cast<int>(Number(option, "the volume (%)", a[0], 1, 200));
    return For<TAmplify>([=](TAmplify& e) { e.percent = percent; });
  });
  Answer<TLoudness>(answers, 1, [](const std::string& option, const TArgsList& a) {
    // A target of -23 LUFS is stored as -230.
    const int position = Tenths(option, "the target (LUFS)", a[0], -40, 0);
    return For<TLoudness>([=](TLoudness& e) { e.position = position; });
  });
  Answer<TFade>(answers, 1, [](const std::string& option, const TArgsList& a) {
    const int curve = Curve(option, a[0]);
    return For<TFade>([=](TFade& e) { e.curve = curve; });
  });
  // No dialog: nothing to set.
  Answer<TInvert>(answers, 0, [](const std::string&, const TArgsList&) { return TEffectSetter(); });
  // Reverse has no dialog values either, so it too answers with an empty setter.
  Answer<TReverse>(answers, 0, [](const std::string&, const TArgsList&) { return TEffectSetter(); });
  Answer<TRBJFilter>(answers, 4, [](const std::string& option, const TArgsList& a) {
    // The type is the name's position in this list: lowpass is 0 and highshelf is 6.
    const int type =
        ChooseName(option, "a filter type", a[0],
                   {"lowpass", "highpass", "bandpass", "bandstop", "peak", "lowshelf", "highshelf"});
    const int frequency = static_cast<int>(Number(option, "the frequency (Hz)", a[1], 20, 47999));
    const int q = Tenths(option, "Q", a[2], 0.1, 10);
    const int gain = static_cast<int>(Number(option, "the gain (dB)", a[3], -30, 30));
    return For<TRBJFilter>([=](TRBJFilter& e) {
      // This check runs when the setter is applied, where the effect knows its MaxFrequency for
      // the document's rate. The reader itself only bounds the value to 20 to 47999.
      if (frequency > e.MaxFrequency()) {
        throw EUsage(option + ": the frequency is from 20 to " + std::to_string(e.MaxFrequency()) +
                     " Hz at this sample rate");
      }
      e.type = type;
      e.frequency = frequency;
      e.qPosition = q;
      e.gain = gain;
    });
  });
  Answer<TGEQFilter>(answers, 1, [](const std::string& option, const TArgsList& a) {
    std::vector<int> positions;
    // Each comma-separated field is one band's gain. An empty field, as in "1,,2", fails in
    // Number.
    std::stringstream list(a[0]);
    for (std::string value; std::getline(list, value, ',');) {
      // Each position is stored with its sign flipped: +3 dB becomes -30.
      positions.push_back(-Tenths(option, "a band's gain (dB)", value, -12, 12));
    }
    // Exactly 31 gains are needed, one for each entry that the copy below fills.
    if (positions.size() != 31) throw EUsage(option + " takes 31 gains in dB, separated by commas");
    return For<TGEQFilter>(
        [=](TGEQFilter& e) { std::copy(positions.begin(), positions.end(), e.positions.begin()); });
  });
  Answer<TSmooth>(answers, 1, [](const std::string& option, const TArgsList& a) {
    const int length = static_cast<int>(Number(option, "the length (samples)", a[0], 2, 80));
    return For<TSmooth>([=](TSmooth& e) { e.length = length; });
  });
  Answer<TNGFilter>(answers, 4, [](const std::string& option, const TArgsList& a) {
    // Each entry of p goes to the same place in the effect's positions array, in this order.
    const std::array<int, 4> p = {
        Tenths(option, "the attack (ms)", a[0], 0.1, 500), Tenths(option, "the release (ms)", a[1], 0.1, 500),
        Tenths(option, "the threshold (dB)", a[2], -60, 0), Tenths(option, "the makeup (dB)", a[3], -30, 30)};
    // The whole array is replaced at once, so all four values are set together.
    return For<TNGFilter>([=](TNGFilter& e) { e.positions = p; });
  });
  Answer<TLimiter>(answers, 3, [](const std::string& option, const TArgsList& a) {
    const std::array<int, 3> p = {Tenths(option, "the release (ms)", a[0], 1, 100),
                                  Tenths(option, "the ceiling (dB)", a[1], -30, 0),
                                  Tenths(option, "the threshold (dB)", a[2], -30, 0)};
    // The limiter takes its three positions in the same order they are read.
    return For<TLimiter>([=](TLimiter& e) { e.positions = p; });
  });
  Answer<TLACompressor>(answers, 6, [](const std::string& option, const TArgsList& a) {
    const std::array<int, 6> p = {Tenths(option, "the threshold (dB)", a[0], -50, 10),
                                  Tenths(option, "the knee (dB)", a[1], 0, 30),
                                  Tenths(option, "the attack (ms)", a[2], 0.1, 100),
                                  Tenths(option, "the release (ms)", a[3], 1, 800),
                                  Tenths(option, "the ratio", a[4], 1, 16),
                                  Tenths(option, "the makeup (dB)", a[5], -10, 20)};
    // The compressor's six positions follow the order of its values on the command line.
    return For<TLACompressor>([=](TLACompressor& e) { e.positions = p; });
  });
  Answer<TDeclickerFilter>(answers, 3, [](const std::string& option, const TArgsList& a) {
    const std::array<int, 3> p = {Tenths(option, "the threshold", a[0], 1, 12),
                                  Tenths(option, "the fusion", a[1], 1, 30),
                                  Tenths(option, "the burst (samples)", a[2], 10, 200)};
    // The declicker's three positions are copied whole into the effect.
    return For<TDeclickerFilter>([=](TDeclickerFilter& e) { e.positions = p; });
  });
  // The spectrum's window: the FFT size and the window's name.
  Answer<TFrequencyAnalyzer>(answers, 2, [](const std::string&, const TArgsList& a) {
    // The option name is not used here; each helper names its own option, "--fft" or "--window",
    // in its message.
    const int fftSize = SpectrumFftSize(a[0]);
    const int windowType = SpectrumWindowType(a[1]);
    return For<TFrequencyAnalyzer>([=](TFrequencyAnalyzer& e) {
      e.fftSize = fftSize;
      e.windowType = windowType;
    });
  });
  return answers;
}

template <class Kind>
std::pair<std::string, TEffectOperation> Operation(const std::string& name, TEffectCommand command) {
  const TEffectAnswer* answer = EffectAnswers().Find<Kind>();
  // A table entry whose kind has no registered answer fails here, on the first call to
  // EffectOperations.
  if (answer == nullptr) throw std::logic_error(name + " has no answer for its effect");
  // The reader is bound to this operation's own name, so --fade-in and --fade-out share TFade's
  // answer but each one's messages name itself.
  return {name,
          {command, std::type_index(typeid(Kind)), answer->arity,
           [name, read = answer->read](const TArgsList& values) { return read(name, values); }}};
}

}  // namespace

const TKindRegistry<TEffect, TEffectAnswer>& EffectAnswers() {
  // Built once, on the first call; the initialisation of a function-local static is thread-safe.
  static const TKindRegistry<TEffect, TEffectAnswer> answers = MakeAnswers();
  return answers;
}

const std::vector<std::pair<std::string, TEffectOperation>>& EffectOperations() {
  using C = TEffectCommand;
  // Each entry calls EffectAnswers, so the answers are built before this table. Only the kinds
  // listed here are operations; TFrequencyAnalyzer has an answer but no entry.
  static const std::vector<std::pair<std::string, TEffectOperation>> operations = {
      Operation<TNormalize>("--normalize", C::Normalize),
      Operation<TAmplify>("--volume", C::ChangeVolume),
      Operation<TLoudness>("--loudness", C::LoudnessNormalize),
      Operation<TFade>("--fade-in", C::FadeIn),
      Operation<TFade>("--fade-out", C::FadeOut),
      Operation<TInvert>("--invert", C::Invert),
      Operation<TReverse>("--reverse", C::Reverse),
      Operation<TRBJFilter>("--filter", C::ApplyFilter),
      Operation<TGEQFilter>("--eq", C::Equalize),
      Operation<TSmooth>("--smooth", C::Smooth),
      Operation<TNGFilter>("--gate", C::NoiseGate),
      Operation<TLimiter>("--limiter", C::Limiter),
      Operation<TLACompressor>("--compressor", C::Compressor),
      Operation<TDeclickerFilter>("--declick", C::Declick),
  };
  return operations;
}

const TEffectOperation* FindEffectOperation(const std::string& name) {
  // A linear search by exact option name. Names not in the table give nullptr.
  for (const auto& [option, operation] : EffectOperations()) {
    if (option == name) return &operation;
  }
  return nullptr;
}

bool RunEffectCommand(const std::string& name, Twavefile& d, TSelection selection) {
  const TEffectOperation* operation = FindEffectOperation(name);
  // False both for a name that is not in the table and when the engine's own RunEffectCommand
  // returns false.
  return operation != nullptr && sonvale::RunEffectCommand(d, operation->command, selection);
}

int SpectrumFftSize(const std::string& text) {
  // Accepts the eleven powers of two from 32 to 32768, compared as exact text, so "0064" is
  // refused.
  for (int n = 32; n <= 32768; n *= 2) {
    if (text == std::to_string(n)) return n;
  }
  throw EUsage("--fft: the sizes are 32, 64, 128, ..., 32768");
}

int SpectrumWindowType(const std::string& text) {
  std::vector<std::string> names;
  // The window type is the name's position in this list of kSpectrumWindows names.
  for (int w = 0; w < kSpectrumWindows; ++w) names.push_back(SpectrumWindowName(w));
  return ChooseName("--window", "a window", text, names);
}

}  // namespace sonvale::cli
