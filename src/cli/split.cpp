// sonvale-cli split IN (--parts N | --time T | --samples S | --regions) -o PATTERN: one file per part, as
// Split makes them, or one per region (per stretch between markers without regions), as Save Regions As.
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "cli/cliargs.h"
#include "cli/documentfiles.h"
#include "engine/documentlimits.h"
#include "cli/outputnames.h"
#include "engine/textformat.h"
#include "engine/utime.h"
#include "cli/tagoptions.h"
#include "engine/wavfile.h"
#include "cli/writeroptions.h"
#include "engine/labelfile.h"
#include "engine/markeredits.h"
#include "engine/regionsave.h"

namespace sonvale::cli {
namespace {

// split --regions: PATTERN is a folder (may be left out), a name pattern of regionplan.h and the extension
// that names the format. `labels`, when given, is a label file whose markers join the file's own.
int SplitRegions(const std::string& input, const std::string& pattern, const std::string& labels,
                 const TCliHost::TOptions& writerOptions, const TTagOptions& tagOptions) {
  namespace fs = std::filesystem;
  const fs::path path(pattern);
  const std::string folder = path.parent_path().string();
  const std::string extension = path.extension().string();
  const std::string namePattern = path.stem().string();
  if (extension.empty() || namePattern.empty())
    throw EUsage(
        "split --regions: -o takes a name pattern and an extension naming the format, such as "
        "%n-%02d.flac");
  // What can be checked before the file is read: the pattern, where its files go and the writer's options.
  std::string sample;
  try {
    sample = (path.parent_path() / (PatternName(namePattern, "name", 1, "title") + extension)).string();
  } catch (const std::invalid_argument& e) {
    throw EUsage(std::string("split --regions: ") + e.what());
  }
  TEncManager encoders;
  encoders.RegisterWriters();
  CheckOutputPlaces({sample}, encoders);
  std::string problem;
  if (!CheckWriterOptions(*encoders.CreateWriter(sample), writerOptions, problem)) throw EUsage(problem);
  if (!labels.empty()) {
    try {
      ReadLabelFile(labels, kMaxSampleRate);  // a label file at all, before the audio is read
    } catch (const std::exception& e) {
      throw EUsage(std::string("--markers-from: ") + e.what());
    }
  }

  TCliHost host(writerOptions);
  Twavefile document(host, encoders);
  if (!LoadInput(host, document, input)) return kFailure;
  if (!labels.empty()) {
    TMarkerList markers = document.Markers();
    for (const TMarker& marker : ReadLabelFile(labels, document.SampleRate)) markers.Add(marker);
    document.SetMarkers(std::move(markers), TUndoOperation::EditMarkers);
  }
  if (WithinLength(document.Markers(), document.Length).Empty()) {
    PrintProblem(input, "not split: the file has no regions and no markers");
    return kFailure;
  }
  // Every name is made and checked before the first part is written.
  const TRegionPlan plan = PlanRegions(document.Markers(), document.Length, fs::path(input).stem().string(),
                                       namePattern, folder, extension);
  if (!plan.problem.empty()) throw EUsage(plan.problem + " Nothing was written.");
  host.SetContext(input + ": split --regions");
  const TRegionSaveResult result =
      SaveRegions(document, plan, [&](const TRegionPart& part, const TMetadata& metadata) {
        return TaggedMetadata(PartMetadata(part, metadata), tagOptions);
      });
  if (!host.UsageError().empty()) throw EUsage(host.UsageError());
  if (result.Complete()) return kOk;
  PrintProblem(input, RegionSaveSummary(result));
  return kFailure;
}

}  // namespace

int Split(TArgs args) {
  std::string input;
  std::string pattern;
  TCliHost::TOptions writerOptions;
  TTagOptions tagOptions;
  TSplitRequest request;
  bool modeGiven = false;
  bool regions = false;
  std::string labels;
  while (!args.Done()) {
    const std::string arg = args.Next();
    if (arg == "--regions") {
      if (modeGiven) throw EUsage("split takes one of --parts, --time, --samples and --regions");
      modeGiven = regions = true;
    } else if (arg == "--parts" || arg == "--time" || arg == "--samples") {
      if (modeGiven) throw EUsage("split takes one of --parts, --time, --samples and --regions");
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
    } else if (arg == "--markers-from") {
      labels = args.Value(arg, "a label file");
    } else if (arg == "-o") {
      pattern = args.Value(arg, "a file name pattern");
    } else if (TakeWriterOption(arg, args, writerOptions)) {
    } else if (TakeTagOption(arg, args, tagOptions)) {
    } else {
      TakeInput(arg, input, "option");
    }
  }
  if (input.empty() || pattern.empty() || !modeGiven) {
    throw EUsage(
        "split needs an input file, one of --parts, --time, --samples and --regions, and -o PATTERN");
  }
  if (!labels.empty() && !regions) throw EUsage("--markers-from goes with split --regions");
  if (regions) return SplitRegions(input, pattern, labels, writerOptions, tagOptions);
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
