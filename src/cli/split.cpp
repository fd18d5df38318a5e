// sonvale-cli split IN (--parts N | --time T | --samples S) -o PATTERN: one file per part, as Split makes
// them.
#include <cstdio>

#include "cliargs.h"
#include "documentlimits.h"
#include "tagoptions.h"
#include "wavfile.h"

namespace sonvale::cli {

int Split(TArgs args) {
  std::string input;
  std::string pattern;
  TCliHost::TOptions writerOptions;
  TTagOptions tagOptions;
  TSplitRequest request;
  bool modeGiven = false;
  while (!args.Done()) {
    const std::string arg = args.Next();
    if (arg == "--parts" || arg == "--time" || arg == "--samples") {
      if (modeGiven) throw EUsage("split takes one of --parts, --time and --samples");
      modeGiven = true;
      const std::string& value = args.Value(arg, "a value");
      if (arg == "--parts") {
        IntegerOf(value, 1, kMaxDocumentFrames, arg);
        request.mode = TSplitRequest::TMode::EqualParts;
        request.partsText = value;
      } else if (arg == "--time") {
        if (value.find(':') == std::string::npos || !IsPosition(value))
          throw EUsage("--time: '" + value + "' is not a time hh:mm:ss.mmm");
        FramesOf(value, kMinSampleRate, arg);  // too long at every rate
        request.mode = TSplitRequest::TMode::Time;
        request.timeText = value;
      } else {
        IntegerOf(value, 0, kMaxDocumentFrames, arg);  // 0 is left to the split's own check
        request.mode = TSplitRequest::TMode::Samples;
        request.samplesText = value;
      }
    } else if (arg == "-o") {
      pattern = args.Value(arg, "a file name pattern");
    } else if (TakeWriterOption(arg, args, writerOptions)) {
    } else if (TakeTagOption(arg, args, tagOptions)) {
    } else {
      TakeInput(arg, input, "option");
    }
  }
  if (input.empty() || pattern.empty() || !modeGiven) {
    throw EUsage("split needs an input file, one of --parts, --time and --samples, and -o PATTERN");
  }
  NumberedName(pattern, 1);  // a pattern without %d is a mistake, found before any work

  TEncManager encoders;
  encoders.RegisterWriters();
  TCliHost host(writerOptions);
  host.split = request;
  Twavefile document(host, encoders);
  document.LoadFile(input);
  if (!document.Ready || document.LoadFailed) return kFailure;
  const int64_t parts = document.AskSplit();
  if (parts <= 0) {
    if (host.MessagesShown() == 0) std::fprintf(stderr, "sonvale-cli: nothing to split\n");
    return kFailure;
  }
  for (int64_t i = 0; i < parts; ++i) {
    const std::string name = NumberedName(pattern, i + 1);
    Twavefile part(host, encoders);
    part.NewFromSplitPart(name, document, i);
    ApplyTags(part, tagOptions, std::to_string(i + 1));
    const bool started = part.SaveAs(name);
    if (!host.UsageError().empty()) throw EUsage(host.UsageError());
    if (!started || !part.Saved) return kFailure;
  }
  return kOk;
}

}  // namespace sonvale::cli
