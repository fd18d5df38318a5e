// sonvale-cli process IN [OPERATIONS] -o OUT: open, edit as the editor's commands do, save.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "cli/batchrun.h"
#include "cli/cliargs.h"
#include "cli/documentfiles.h"
#include "engine/documentlimits.h"
#include "cli/effectoptions.h"
#include "cli/names.h"
#include "cli/outputnames.h"
#include "cli/tagoptions.h"
#include "engine/textformat.h"
#include "engine/utime.h"
#include "engine/wavfile.h"
#include "cli/writeroptions.h"
#include "engine/labelfile.h"
#include "engine/markeredits.h"

namespace sonvale::cli {
namespace {

struct TOperation {
  std::string name;  // as typed, "--delete"
  std::vector<std::string> args;
  bool effect = false;
  std::function<void(TEffect&)> setEffect;  // an effect's dialog values
};

// Operations and how many values each takes.
const std::map<std::string, int>& OperationArity() {
  static const std::map<std::string, int> arity = {
      {"--select", 2},  {"--select-all", 0},   {"--deselect", 0}, {"--cursor", 1},         {"--channels", 1},
      {"--delete", 0},  {"--trim", 0},         {"--mute", 0},     {"--insert-silence", 1}, {"--swap", 0},
      {"--copy", 0},    {"--cut", 0},          {"--paste", 1},    {"--undo", 0},           {"--redo", 0},
      {"--convert", 2}, {"--trim-silence", 3}, {"--marker", 2},  {"--region", 3},
      {"--markers-from", 1}, {"--markers-to", 1}, {"--markers-at-silence", 2},
  };
  return arity;
}

const std::vector<int32_t>& ConvertRates() {
  static const std::vector<int32_t> rates = {96000, 88200, 64000, 48000, 44100, 32000,
                                             24000, 22050, 16000, 12000, 11025, 8000};
  return rates;
}

// The longest silence to keep that --trim-silence takes in seconds: the longest document at the lowest rate.
constexpr double kMaxKeepSeconds = static_cast<double>(kMaxDocumentFrames) / kMinSampleRate;

// Checks what can be checked before the file is open, so that a typo fails at once.
const std::vector<std::string>& PasteModes() {
  static const std::vector<std::string> modes = {"insert", "begin", "end", "replace", "overwrite", "mix"};
  return modes;
}

const std::vector<std::string>& TrimModes() {
  static const std::vector<std::string> modes = {"leading", "trailing", "both"};
  return modes;
}

// 1 or 2 for a channel count typed as "1", "mono", "2" or "stereo".
int ChannelCountOf(const std::string& text) {
  return ChooseName("--convert", "a channel count", text, {"1", "mono", "2", "stereo"}) < 2 ? 1 : 2;
}

// A length of silence in ms (`what` names it in messages): a plain number is seconds, as the dialogs take
// it; the time forms of positions are taken too.
int64_t SilenceMs(const std::string& text, const std::string& what) {
  if (!text.empty() && text.find_first_not_of("0123456789.eE+-naifNAIF") == std::string::npos &&
      text.find(':') == std::string::npos)
    return std::llround(NumberOf(text, 0, kMaxKeepSeconds, what + " (seconds)") * 1000.0);
  return MillisecondsOf(text, what);
}

// The silence --trim-silence keeps, in ms.
int64_t KeepMs(const std::string& text) {
  return SilenceMs(text, "--trim-silence: the silence to keep");
}

// The shortest silence that parts two regions of --markers-at-silence, in ms.
int64_t MinSilenceMs(const std::string& text) {
  return SilenceMs(text, "--markers-at-silence: the shortest silence");
}

// The level in dB (-90..0) under which --markers-at-silence hears silence.
double SilenceThresholdDb(const std::string& text) {
  try {
    return NumberOf(text, -90, 0, "--markers-at-silence");
  } catch (const EUsage&) {
    throw EUsage("--markers-at-silence: the threshold is in dB, from -90 to 0; '" + text + "' is not");
  }
}

// The label file --markers-to writes for the input `input` (number `number` of the run): FILE, with %n
// and %d filled in as in output patterns.
std::string LabelFileFor(const std::string& pattern, const std::string& input, int64_t number) {
  return ExpandPattern(pattern, input, number);
}

// Checks what can be checked before the file is open, so that a typo fails at once.
void CheckSyntax(const TOperation& op) {
  const auto& a = op.args;
  // At the lowest rate a time gives the fewest frames, so only what is too long at every rate fails here;
  // the document's own rate is applied when the operation runs.
  if (op.name == "--select" || op.name == "--cursor" || op.name == "--insert-silence") {
    for (const std::string& value : a) FramesOf(value, kMinSampleRate, op.name);
  }
  // The last value of these is the name.
  if (op.name == "--marker" || op.name == "--region") {
    for (size_t i = 0; i + 1 < a.size(); ++i) FramesOf(a[i], kMinSampleRate, op.name);
  }
  if (op.name == "--channels") ChannelMaskOf(a[0], op.name);
  if (op.name == "--paste") ChooseName(op.name, "a paste mode", a[0], PasteModes());
  if (op.name == "--convert") {
    std::vector<std::string> rates;
    for (const int32_t rate : ConvertRates()) rates.push_back(std::to_string(rate));
    ChooseName(op.name, "a rate", a[0], rates);
    ChannelCountOf(a[1]);
  }
  if (op.name == "--markers-from") {
    try {
      ReadLabelFile(a[0], kMaxSampleRate);  // a label file at all; its places are checked against the audio
    } catch (const std::exception& e) {
      throw EUsage(std::string("--markers-from: ") + e.what());
    }
  }
  if (op.name == "--markers-at-silence") {
    SilenceThresholdDb(a[0]);
    MinSilenceMs(a[1]);
  }
  if (op.name == "--trim-silence") {
    try {
      NumberOf(a[0], -90, 0, "--trim-silence");
    } catch (const EUsage&) {
      throw EUsage("--trim-silence: the threshold is in dB, from -90 to 0; '" + a[0] + "' is not");
    }
    KeepMs(a[1]);
    ChooseName(op.name, "a mode", a[2], TrimModes());
  }
}

// Whether the operations use the clipboard, which all documents of the program share.
bool UsesClipboard(const std::vector<TOperation>& operations) {
  return std::any_of(operations.begin(), operations.end(), [](const TOperation& op) {
    return op.name == "--copy" || op.name == "--cut" || op.name == "--paste";
  });
}

class TProcessor {
 public:
  // `number`: the document's place among the run's inputs, from 1, for the names --markers-to makes.
  TProcessor(TCliHost& host, Twavefile& document, int64_t number)
      : host_(host), doc_(document), number_(number) {
    doc_.SetView(&view_);
  }

  // Applies one operation; false when it failed (the reason is on stderr).
  bool Apply(const TOperation& op) {
    host_.SetContext(doc_.FileName + ": " + op.name);
    const int messagesBefore = host_.MessagesShown();
    if (!Run(op)) return false;
    if (doc_.Canceled) {
      PrintProblem(host_.Context(), "cancelled");
      return false;
    }
    return host_.MessagesShown() == messagesBefore;
  }

 private:
  bool Fail(const std::string& message) {
    PrintProblem(doc_.FileName, message);
    return false;
  }
  bool NeedSelection(const TOperation& op) {
    if (view_.HasSelection()) return true;
    throw EUsage(op.name + " needs a selection (--select or --select-all)");
  }
  int64_t Frames(const TOperation& op, size_t index) {
    return FramesOf(op.args[index], doc_.SampleRate, op.name);
  }

  bool Run(const TOperation& op) {
    const std::string& name = op.name;
    if (op.effect) {
      host_.effectSetup = op.setEffect;
      const int messagesBefore = host_.MessagesShown();
      const bool ran = RunEffectCommand(name, doc_, view_.Selection());
      host_.effectSetup = nullptr;
      if (!ran && host_.MessagesShown() == messagesBefore) {
        PrintProblem(host_.Context(), "did nothing: the document is empty or silent");
      }
      return true;
    }
    const int64_t last = std::max<int64_t>(doc_.Length - 1, 0);
    if (name == "--select") {
      const int64_t a = Frames(op, 0);
      const int64_t b = Frames(op, 1);
      if (a > b) throw EUsage("--select: the start is after the end");
      if (doc_.Length == 0 || a > last)
        return Fail("--select: the document has only " + std::to_string(doc_.Length) + " frames");
      view_.SetSelection(true, a, std::min(b, last));
    } else if (name == "--select-all") {
      if (doc_.Length == 0) return Fail("--select-all: the document is empty");
      view_.SetSelection(true, 0, last);
    } else if (name == "--deselect") {
      view_.SetSelection(false, view_.SelStart(), view_.SelEnd());  // as the editor's, which keeps the fields
    } else if (name == "--cursor") {
      view_.SetCursorPos(std::min(Frames(op, 0), doc_.Length));
    } else if (name == "--channels") {
      doc_.FChannelMask = ChannelMaskOf(op.args[0], name);
    } else if (name == "--delete") {
      NeedSelection(op);
      view_.SetCursorPos(view_.SelStart());  // as the editor's Delete and Cut: from there to just before it
      doc_.DeleteSelection(view_.Selection());
    } else if (name == "--trim") {
      NeedSelection(op);
      doc_.Trim(view_.Selection());
    } else if (name == "--mute") {
      doc_.Mute(view_.Selection());
    } else if (name == "--insert-silence") {
      // The dialog takes samples; any form of length is converted at the document's rate.
      host_.insertSilence.useTime = false;
      host_.insertSilence.samplesText = std::to_string(Frames(op, 0));
      doc_.InsertSilence(view_.CursorPos());
    } else if (name == "--swap") {
      doc_.SwapChannels(view_.Selection());
    } else if (name == "--copy") {
      NeedSelection(op);
      doc_.Copy(view_.Selection());
    } else if (name == "--cut") {
      NeedSelection(op);
      view_.SetCursorPos(view_.SelStart());
      doc_.Cut(view_.Selection());
    } else if (name == "--paste") {
      if (!Twavefile::ClipboardStore) return Fail("--paste: the clipboard is empty (--copy or --cut first)");
      const std::string& mode = PasteModes()[ChooseName(name, "a paste mode", op.args[0], PasteModes())];
      const int64_t cursor = view_.CursorPos();
      if (mode == "insert") doc_.Paste(TPasteMode::Insert, TFrameRange{cursor, cursor});
      if (mode == "begin") doc_.Paste(TPasteMode::Insert, TFrameRange{0, 0});
      if (mode == "end") doc_.Paste(TPasteMode::Insert, TFrameRange{doc_.Length, doc_.Length});
      if (mode == "replace" && NeedSelection(op))
        doc_.Paste(TPasteMode::Replace, view_.Selection().Range());  // the whole selection gives way
      if (mode == "overwrite") doc_.Paste(TPasteMode::Overwrite, TFrameRange{cursor, cursor});
      if (mode == "mix") doc_.Paste(TPasteMode::Mix, TFrameRange{cursor, cursor});
    } else if (name == "--undo") {
      if (doc_.UndoStack().IsEmpty()) return Fail("--undo: there is nothing to undo");
      doc_.Undo();
    } else if (name == "--redo") {
      if (doc_.RedoStack().IsEmpty()) return Fail("--redo: there is nothing to redo");
      doc_.Redo();
    } else if (name == "--convert") {
      host_.format.sampleRate = static_cast<int32_t>(TextToInt(op.args[0], kMinSampleRate, kMaxSampleRate));
      host_.format.channels = ChannelCountOf(op.args[1]);
      doc_.ConvertFormat();
      view_.SetSelection(false, 0, 0);
    } else if (name == "--marker" || name == "--region" || name == "--markers-from" ||
               name == "--markers-to" || name == "--markers-at-silence") {
      return RunMarkers(op);
    } else if (name == "--trim-silence") {
      host_.trimSilence.thresholdPosition =
          static_cast<int>(std::lround(NumberOf(op.args[0], -90, 0, "--trim-silence") * 100));
      host_.trimSilence.keepText = MsToTimeText(KeepMs(op.args[1]));
      const int mode = ChooseName(name, "a mode", op.args[2], TrimModes());
      host_.trimSilence.mode = mode == 0   ? TTrimMode::Leading
                               : mode == 1 ? TTrimMode::Trailing
                                           : TTrimMode::Both;
      view_.SetCursorPos(view_.SelStart());  // as the editor's Trim Silence
      doc_.TrimSilence(view_.Selection());
    }
    return true;
  }

  // The operations on markers and regions.
  bool RunMarkers(const TOperation& op) {
    const std::string& name = op.name;
    if (name == "--marker" || name == "--region") {
      const bool region = name == "--region";
      const int64_t start = Frames(op, 0);
      const int64_t end = region ? Frames(op, 1) : start;
      if (region && end <= start) throw EUsage("--region: the end must come after the start");
      if (end > doc_.Length)
        return Fail(name + ": the document has only " + std::to_string(doc_.Length) + " frames");
      TMarkerList markers = doc_.Markers();
      markers.Add({start, end, op.args.back()});
      doc_.SetMarkers(std::move(markers), region ? TUndoOperation::AddRegion : TUndoOperation::AddMarker);
    } else if (name == "--markers-from") {
      TMarkerList read;
      try {
        read = ReadLabelFile(op.args[0], doc_.SampleRate);
      } catch (const std::exception& e) {
        return Fail(name + ": " + e.what());
      }
      const TMarkerList within = WithinLength(read, doc_.Length);
      if (!(within == read)) {
        PrintProblem(host_.Context(), "labels past the end of the audio (" + std::to_string(doc_.Length) +
                                          " frames) were left out or cut at the end");
      }
      TMarkerList markers = doc_.Markers();
      for (const TMarker& marker : within) markers.Add(marker);
      doc_.SetMarkers(std::move(markers), TUndoOperation::EditMarkers);
    } else if (name == "--markers-to") {
      const std::string file = LabelFileFor(op.args[0], doc_.FileName, number_);
      try {
        WriteLabelFile(file, doc_.Markers(), doc_.SampleRate);
      } catch (const std::exception& e) {
        return Fail(name + ": " + e.what());
      }
    } else if (name == "--markers-at-silence") {
      const float threshold = static_cast<float>(std::pow(10.0, SilenceThresholdDb(op.args[0]) / 20.0));
      const int64_t minSilence = MinSilenceMs(op.args[1]) * doc_.SampleRate / 1000;
      if (!doc_.MarkersAtSilences(threshold, minSilence, view_.Selection()))
        return Fail(name + ": the document is empty");
    }
    return true;
  }

  TCliHost& host_;
  Twavefile& doc_;
  int64_t number_;
  TViewState view_{[this] { return doc_.Length; }};
};

// What `process` does to every file, as the command line gave it.
struct TPlan {
  std::vector<TOperation> operations;
  TCliHost::TOptions writerOptions;
  TTagOptions tagOptions;
  bool timings = false;
  bool batch = false;  // several files, or a folder or pattern: one summary line per file
};

// Opens `input`, applies the plan's operations and saves as `output`; kOk, kFailure or (a mistake only the
// file could show, in a batch) kUsage. Every failure has printed its reason.
int ProcessFile(const TPlan& plan, const std::string& input, const std::string& output, int64_t number) {
  TEncManager encoders;
  encoders.RegisterWriters();
  TCliHost host(plan.writerOptions, !plan.batch);
  Twavefile document(host, encoders);
  auto timed = [&](const std::string& phase, const std::function<bool()>& step) {
    const int64_t start = CounterNow();
    const bool ok = step();
    if (plan.timings)
      std::fprintf(stderr, "timing: %s %.1f ms\n", phase.c_str(), (CounterNow() - start) / 1e6);
    return ok;
  };
  try {
    if (!timed("load", [&] { return LoadInput(host, document, input); })) return kFailure;
    TProcessor processor(host, document, number);
    for (const TOperation& op : plan.operations) {
      std::string phase = op.name;
      for (const std::string& value : op.args) phase += " " + value;
      if (!timed(phase, [&] { return processor.Apply(op); })) return kFailure;
    }
    ApplyTags(document, plan.tagOptions);
    return timed("save", [&] { return SaveOutput(host, document, output); }) ? kOk : kFailure;
  } catch (const EUsage& e) {
    if (!plan.batch) throw;
    PrintProblem(input, e.what());
    return kUsage;
  }
}

}  // namespace

int Process(TArgs args) {
  std::vector<std::string> inputs;
  std::string output;
  std::string format;
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  TPlan plan;
  while (!args.Done()) {
    const std::string arg = args.Next();
    const auto op = OperationArity().find(arg);
    if (const TEffectOperation* effect = FindEffectOperation(arg)) {
      TOperation operation{arg, {}, true, nullptr};
      for (int i = 0; i < effect->arity; ++i) operation.args.push_back(args.Value(arg, "more values"));
      while (arg == "--normalize" && args.Peek() &&
             (*args.Peek() == "--dc" || *args.Peek() == "--independent")) {
        operation.args.push_back(args.Next());
      }
      operation.setEffect = effect->parse(operation.args);
      plan.operations.push_back(operation);
    } else if (op != OperationArity().end()) {
      TOperation operation{arg, {}, false, nullptr};
      for (int i = 0; i < op->second; ++i) operation.args.push_back(args.Value(arg, "more values"));
      CheckSyntax(operation);
      plan.operations.push_back(operation);
    } else if (arg == "-o") {
      output = args.Value(arg, "a file name, a folder/ or a pattern");
    } else if (arg == "--format") {
      format = args.Value(arg, "an extension");
      if (!format.empty() && format[0] == '.') format.erase(0, 1);
    } else if (arg == "-j" || arg == "--jobs") {
      jobs = static_cast<int>(IntegerOf(args.Value(arg, "a number of files"), 1, 256, arg));
    } else if (arg == "--timings") {
      plan.timings = true;
    } else if (TakeWriterOption(arg, args, plan.writerOptions)) {
    } else if (TakeTagOption(arg, args, plan.tagOptions)) {
    } else {
      if (arg.size() > 1 && arg[0] == '-') throw EUsage("unknown operation or option '" + arg + "'");
      inputs.push_back(arg);
    }
  }
  if (inputs.empty() || output.empty()) throw EUsage("process needs an input file and -o OUT");

  // Everything that can be wrong before the work is found before the work: a batch fails whole or runs.
  const std::vector<std::string> outputs = OutputNames(inputs, output, format);
  std::vector<int> own(inputs.size());
  for (size_t i = 0; i < own.size(); ++i) own[i] = static_cast<int>(i);
  RefuseSameNames(outputs, inputs, own);
  TEncManager encoders;
  encoders.RegisterWriters();
  CheckOutputPlaces(outputs, encoders);
  for (const std::string& name : outputs) {
    std::string problem;
    if (!CheckWriterOptions(*encoders.CreateWriter(name), plan.writerOptions, problem)) throw EUsage(problem);
  }
  // The label files --markers-to writes: one per input, in a folder that exists, none of them an input or an
  // audio output.
  for (const TOperation& op : plan.operations) {
    if (op.name != "--markers-to") continue;
    std::vector<std::string> names;
    for (size_t i = 0; i < inputs.size(); ++i)
      names.push_back(LabelFileFor(op.args[0], inputs[i], static_cast<int64_t>(i + 1)));
    std::vector<std::string> written = names;
    written.insert(written.end(), outputs.begin(), outputs.end());
    std::vector<int> owners(names.size(), -1);
    owners.insert(owners.end(), own.begin(), own.end());
    RefuseSameNames(written, inputs, owners);
    for (const std::string& name : names) {
      const std::filesystem::path folder = std::filesystem::path(name).parent_path();
      std::error_code error;
      if (!std::filesystem::is_directory(folder.empty() ? "." : folder, error))
        throw EUsage("--markers-to: the folder " + folder.string() + " does not exist");
    }
  }

  plan.batch = inputs.size() > 1 || outputs[0] != output;
  if (!plan.batch) return ProcessFile(plan, inputs[0], outputs[0], 1);
  // The clipboard is one for the whole program: files that use it take turns, each with it empty at first.
  const bool clipboard = UsesClipboard(plan.operations);
  if (clipboard) jobs = 1;
  std::mutex printing;
  std::vector<int> status(inputs.size(), kOk);
  const int interruptsBefore = InterruptCount();
  RunBatch(
      inputs.size(), jobs,
      [&](size_t i) {
        if (clipboard) Twavefile::ClipboardStore.reset();
        const int64_t start = CounterNow();
        status[i] = ProcessFile(plan, inputs[i], outputs[i], static_cast<int64_t>(i + 1));
        const std::lock_guard<std::mutex> lock(printing);
        std::printf("%s -> %s: %s (%.1f s)\n", inputs[i].c_str(), outputs[i].c_str(),
                    status[i] == kOk ? "done" : "failed", (CounterNow() - start) / 1e9);
        std::fflush(stdout);
      },
      [&] { return InterruptCount() != interruptsBefore || TerminationSignal() != 0; },
      [&](size_t i) {
        status[i] = kFailure;
        const std::lock_guard<std::mutex> lock(printing);
        std::printf("%s -> %s: not started (cancelled)\n", inputs[i].c_str(), outputs[i].c_str());
      });
  if (std::count(status.begin(), status.end(), kUsage) > 0) return kUsage;
  return std::count(status.begin(), status.end(), kOk) == static_cast<long>(status.size()) ? kOk : kFailure;
}

}  // namespace sonvale::cli
