// sonvale-cli split IN (--parts N | --time T | --samples S) -o PATTERN: one file per part, as Split makes
// them.
#include <cstdio>

#include "cli/cliargs.h"
#include "cli/documentfiles.h"
#include "engine/documentlimits.h"
#include "cli/outputnames.h"
#include "engine/textformat.h"
#include "engine/utime.h"
#include "cli/tagoptions.h"
#include "engine/wavfile.h"
#include "cli/writeroptions.h"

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
        request.mode = TSplitRequest::TMode::Time;
        request.timeText = MsToTimeText(MillisecondsOf(value, arg));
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
  // What can be checked before the file is read: the pattern, where its files go and the writer's options.
  NumberedName(pattern, 1);  // a pattern without %d is a mistake
  TEncManager encoders;
  encoders.RegisterWriters();
  CheckOutputPlaces({NumberedName(pattern, 1)}, encoders);
  std::string problem;
  if (!CheckWriterOptions(*encoders.CreateWriter(NumberedName(pattern, 1)), writerOptions, problem))
    throw EUsage(problem);

  TCliHost host(writerOptions);
  host.split = request;
  Twavefile document(host, encoders);
  if (!LoadInput(host, document, input)) return kFailure;
  if (request.mode == TSplitRequest::TMode::EqualParts && TextToInt(request.partsText) > document.Length) {
    throw EUsage("--parts " + request.partsText + ": the file has only " + std::to_string(document.Length) +
                 " frames, and every part needs one");
  }
  const int64_t parts = document.AskSplit();
  if (parts <= 0) {
    if (host.MessagesShown() == 0) PrintProblem(input, "not split: there is nothing to split");
    return kFailure;
  }
  // Every name is made and compared before the first part is written.
  std::vector<std::string> names;
  for (int64_t i = 0; i < parts; ++i) names.push_back(NumberedName(pattern, i + 1, input));
  RefuseSameNames(names, {input}, std::vector<int>(names.size(), -1));
  for (int64_t i = 0; i < parts; ++i) {
    const std::string& name = names[static_cast<size_t>(i)];
    Twavefile part(host, encoders);
    part.NewFromSplitPart(name, document, i);
    ApplyTags(part, tagOptions, std::to_string(i + 1));
    if (!SaveOutput(host, part, name)) return kFailure;
  }
  return kOk;
}

}  // namespace sonvale::cli
