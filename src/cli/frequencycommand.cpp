// sonvale-cli spectrum FILE [--select A B] [--fft N] [--window NAME]: the average power spectrum, one line
// per bin: frequency in Hz and level in dB.
#include <cstdio>

#include "cliargs.h"
#include "effectcommands.h"
#include "freqanalyzer.h"
#include "wavfile.h"

namespace sonvale::cli {

int Spectrum(TArgs args) {
  std::string input;
  std::string selectFrom;
  std::string selectTo;
  int fftSize = 1024;
  int windowType = 2;
  while (!args.Done()) {
    const std::string arg = args.Next();
    if (arg == "--select") {
      selectFrom = args.Value(arg, "a start and an end");
      selectTo = args.Value(arg, "a start and an end");
      if (!IsPosition(selectFrom) || !IsPosition(selectTo))
        throw EUsage("--select takes frames or hh:mm:ss.mmm");
    } else if (arg == "--fft") {
      const std::string& value = args.Value(arg, "a size");
      fftSize = 0;
      for (int n = 32; n <= 32768; n *= 2) {
        if (value == std::to_string(n)) fftSize = n;
      }
      if (fftSize == 0) throw EUsage("--fft: the sizes are 32, 64, 128, ..., 32768");
    } else if (arg == "--window") {
      const std::string& value = args.Value(arg, "a window name");
      windowType = -1;
      std::string names;
      for (int w = 0; w < kSpectrumWindows; ++w) {
        if (value == SpectrumWindowName(w)) windowType = w;
        names += std::string(w ? ", " : "") + SpectrumWindowName(w);
      }
      if (windowType < 0) throw EUsage("--window: the windows are " + names);
    } else {
      TakeInput(arg, input, "option");
    }
  }
  if (input.empty()) throw EUsage("spectrum needs a file");

  TEncManager encoders;
  TCliHost host({});
  Twavefile document(host, encoders);
  document.LoadFile(input);
  if (!document.Ready || document.LoadFailed) return kFailure;
  TSelection selection;
  if (!selectFrom.empty()) {
    selection = {true, FramesOf(selectFrom, document.SampleRate, "--select"),
                 FramesOf(selectTo, document.SampleRate, "--select")};
    if (selection.start > selection.end || selection.start >= document.Length) {
      throw EUsage("--select: the range is not inside the file");
    }
    selection.end = std::min(selection.end, document.Length - 1);
  }
  host.effectSetup = [&](TEffect& effect) {
    auto& analyzer = dynamic_cast<TFrequencyAnalyzer&>(effect);
    analyzer.fftSize = fftSize;
    analyzer.windowType = windowType;
  };
  TSpectrum spectrum;
  if (!FrequencyAnalysis(document, selection, spectrum) || !spectrum.Ready()) return kFailure;
  for (int k = 0; k < spectrum.Bins(); ++k) {
    std::printf("%.2f %.2f\n", static_cast<double>(k) * spectrum.SampleRate() / spectrum.Size(),
                -spectrum.Attenuation(k));
  }
  return kOk;
}

}  // namespace sonvale::cli
