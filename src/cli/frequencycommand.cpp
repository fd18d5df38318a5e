// sonvale-cli spectrum FILE [--select A B] [--fft N] [--window NAME]: the average power spectrum, one line
// per bin: frequency in Hz and level in dB.
#include <cstdio>

#include "cli/cliargs.h"
#include "cli/documentfiles.h"
#include "engine/documentlimits.h"
#include "effects/effectcommands.h"
#include "cli/effectoptions.h"
#include "effects/freqanalyzer.h"
#include "engine/wavfile.h"

namespace sonvale::cli {

int Spectrum(TArgs args) {
  std::string input;
  std::string selectFrom;
  std::string selectTo;
  // The window's defaults until the options say otherwise.
  std::string fftText = "1024";
  std::string windowText = SpectrumWindowName(2);
  while (!args.Done()) {
    const std::string arg = args.Next();
    if (arg == "--select") {
      selectFrom = args.Value(arg, "a start and an end");
      selectTo = args.Value(arg, "a start and an end");
      for (const std::string& value : {selectFrom, selectTo}) FramesOf(value, kMinSampleRate, arg);
    } else if (arg == "--fft") {
      fftText = args.Value(arg, "a size");
      SpectrumFftSize(fftText);  // checked here, so that a wrong value is reported before the file is read
    } else if (arg == "--window") {
      windowText = args.Value(arg, "a window name");
      SpectrumWindowType(windowText);  // checked here, like the size
    } else {
      TakeInput(arg, input, "option");
    }
  }
  if (input.empty()) throw EUsage("spectrum needs a file");

  TEncManager encoders;
  TCliHost host({});
  Twavefile document(host, encoders);
  if (!LoadInput(host, document, input)) return kFailure;
  if (document.Length == 0) {
    PrintProblem(input, "no spectrum: the file has no samples");
    return kFailure;
  }
  TSelection selection;
  if (!selectFrom.empty()) {
    selection = {true, FramesOf(selectFrom, document.SampleRate, "--select"),
                 FramesOf(selectTo, document.SampleRate, "--select")};
    if (selection.start > selection.end || selection.start >= document.Length) {
      throw EUsage("--select: the range is not inside the file");
    }
    selection.end = std::min(selection.end, document.Length - 1);
  }
  host.effectSetup = EffectAnswers().Find<TFrequencyAnalyzer>()->read("spectrum", {fftText, windowText});
  TSpectrum spectrum;
  const int messagesBefore = host.MessagesShown();
  if (!FrequencyAnalysis(document, selection, spectrum) || !spectrum.Ready()) {
    if (host.MessagesShown() == messagesBefore)
      PrintProblem(input,
                   document.Canceled ? "no spectrum: cancelled" : "no spectrum: the analysis did not run");
    return kFailure;
  }
  for (int k = 0; k < spectrum.Bins(); ++k) {
    std::printf("%.2f %.2f\n", static_cast<double>(k) * spectrum.SampleRate() / spectrum.Size(),
                -spectrum.Attenuation(k));
  }
  return kOk;
}

}  // namespace sonvale::cli
