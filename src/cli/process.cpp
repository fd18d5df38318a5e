// sonvale-cli process IN [OPERATIONS] -o OUT: open, edit as the editor's commands do, save.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "cliargs.h"
#include "documentlimits.h"
#include "effectoptions.h"
#include "tagoptions.h"
#include "textformat.h"
#include "utime.h"
#include "wavfile.h"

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
      {"--convert", 2}, {"--trim-silence", 3},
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
void CheckSyntax(const TOperation& op) {
  const auto& a = op.args;
  auto positions = [&] {
    // At the lowest rate a time gives the fewest frames, so only what is too long at every rate fails here;
    // the document's own rate is applied when the operation runs.
    for (const std::string& value : a) FramesOf(value, kMinSampleRate, op.name);
  };
  if (op.name == "--select" || op.name == "--cursor" || op.name == "--insert-silence") positions();
  if (op.name == "--channels" && a[0] != "all" && a[0] != "0" && a[0] != "1" && a[0] != "0,1" &&
      a[0] != "1,0") {
    throw EUsage("--channels takes 0, 1, 0,1 or all");
  }
  if (op.name == "--paste") {
    static const char* modes[] = {"insert", "begin", "end", "replace", "overwrite", "mix"};
    if (std::find(std::begin(modes), std::end(modes), a[0]) == std::end(modes)) {
      throw EUsage("--paste takes insert, begin, end, replace, overwrite or mix");
    }
  }
  if (op.name == "--convert") {
    if (std::find_if(ConvertRates().begin(), ConvertRates().end(),
                     [&](int32_t rate) { return std::to_string(rate) == a[0]; }) == ConvertRates().end()) {
      throw EUsage(
          "--convert: the rates are 96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, "
          "12000, 11025 and 8000");
    }
    if (a[1] != "1" && a[1] != "2" && a[1] != "mono" && a[1] != "stereo") {
      throw EUsage("--convert: the channels are 1 (mono) or 2 (stereo)");
    }
  }
  if (op.name == "--trim-silence") {
    try {
      NumberOf(a[0], -90, 0, "--trim-silence");
    } catch (const EUsage&) {
      throw EUsage("--trim-silence: the threshold is in dB, from -90 to 0; '" + a[0] + "' is not");
    }
    if (a[1].find(':') != std::string::npos) {
      if (!IsPosition(a[1]))
        throw EUsage("--trim-silence: the silence to keep is in seconds or hh:mm:ss.mmm");
      TimeTextToMs(a[1]);  // a field beyond its range is reported now
    } else {
      NumberOf(a[1], 0, kMaxKeepSeconds, "--trim-silence: the silence to keep (seconds)");
    }
    if (a[2] != "leading" && a[2] != "trailing" && a[2] != "both") {
      throw EUsage("--trim-silence: the mode is leading, trailing or both");
    }
  }
}

// A time text for a number of seconds ("0.25") or a time text as it is.
std::string TimeTextOf(const std::string& value) {
  if (value.find(':') != std::string::npos) return value;
  return MsToTimeText(std::llround(NumberOf(value, 0, kMaxKeepSeconds, "--trim-silence") * 1000.0));
}

class TProcessor {
 public:
  TProcessor(TCliHost& host, Twavefile& document) : host_(host), doc_(document) { doc_.SetView(&view_); }

  // Applies one operation; false when it failed (the reason is on stderr).
  bool Apply(const TOperation& op) {
    const int messagesBefore = host_.MessagesShown();
    if (!Run(op)) return false;
    if (doc_.Canceled) {
      std::fprintf(stderr, "sonvale-cli: %s was cancelled\n", op.name.c_str());
      return false;
    }
    return host_.MessagesShown() == messagesBefore;
  }

 private:
  bool Fail(const std::string& message) {
    std::fprintf(stderr, "sonvale-cli: %s\n", message.c_str());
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
        std::fprintf(stderr, "sonvale-cli: %s did nothing: the document is empty or silent\n", name.c_str());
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
      view_.SetSelection(false, 0, 0);
    } else if (name == "--cursor") {
      view_.SetCursorPos(std::min(Frames(op, 0), doc_.Length));
    } else if (name == "--channels") {
      const std::string& list = op.args[0];
      doc_.FChannelMask =
          list == "all" || list == "0,1" || list == "1,0" ? kAllChannels : (list == "0" ? 0x0001 : 0x0002);
    } else if (name == "--delete") {
      NeedSelection(op);
      doc_.DeleteSelection(view_.Selection());
    } else if (name == "--trim") {
      NeedSelection(op);
      doc_.Trim(view_.Selection());
    } else if (name == "--mute") {
      doc_.Mute(view_.Selection());
    } else if (name == "--insert-silence") {
      Frames(op, 0);  // refuses a length beyond the longest document before the engine sees it
      const bool time = op.args[0].find(':') != std::string::npos;
      host_.insertSilence.useTime = time;
      (time ? host_.insertSilence.timeText : host_.insertSilence.samplesText) = op.args[0];
      doc_.InsertSilence(view_.CursorPos());
    } else if (name == "--swap") {
      doc_.SwapChannels(view_.Selection());
    } else if (name == "--copy") {
      NeedSelection(op);
      doc_.Copy(view_.Selection());
    } else if (name == "--cut") {
      NeedSelection(op);
      doc_.Cut(view_.Selection());
    } else if (name == "--paste") {
      if (!Twavefile::ClipboardStore) return Fail("--paste: the clipboard is empty (--copy or --cut first)");
      const std::string& mode = op.args[0];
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
      host_.format.channels = op.args[1] == "1" || op.args[1] == "mono" ? 1 : 2;
      doc_.ConvertFormat();
      view_.SetSelection(false, 0, 0);
    } else if (name == "--trim-silence") {
      host_.trimSilence.thresholdPosition =
          static_cast<int>(std::lround(NumberOf(op.args[0], -90, 0, "--trim-silence") * 100));
      host_.trimSilence.keepText = TimeTextOf(op.args[1]);
      host_.trimSilence.mode = op.args[2] == "leading"    ? TTrimMode::Leading
                               : op.args[2] == "trailing" ? TTrimMode::Trailing
                                                          : TTrimMode::Both;
      doc_.TrimSilence(view_.Selection());
    }
    return true;
  }

  TCliHost& host_;
  Twavefile& doc_;
  TViewState view_;
};

}  // namespace

int Process(TArgs args) {
  std::string input;
  std::string output;
  bool timings = false;
  TCliHost::TOptions writerOptions;
  TTagOptions tagOptions;
  std::vector<TOperation> operations;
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
      operations.push_back(operation);
    } else if (op != OperationArity().end()) {
      TOperation operation{arg, {}, false, nullptr};
      for (int i = 0; i < op->second; ++i) operation.args.push_back(args.Value(arg, "more values"));
      CheckSyntax(operation);
      operations.push_back(operation);
    } else if (arg == "-o") {
      output = args.Value(arg, "a file name");
    } else if (arg == "--timings") {
      timings = true;
    } else if (TakeWriterOption(arg, args, writerOptions)) {
    } else if (TakeTagOption(arg, args, tagOptions)) {
    } else {
      TakeInput(arg, input, "operation or option");
    }
  }
  if (input.empty() || output.empty()) throw EUsage("process needs an input file and -o OUT");

  TEncManager encoders;
  encoders.RegisterWriters();
  if (!encoders.CanWrite(output)) {
    std::string offered;
    for (int i = 0; i < encoders.Count(); ++i) offered += (i ? ", ." : ".") + encoders.ClassAt(i).extension;
    throw EUsage("no writer for '" + output + "'; the formats are " + offered);
  }
  TCliHost host(writerOptions);
  Twavefile document(host, encoders);
  auto timed = [&](const std::string& phase, const std::function<bool()>& step) {
    const int64_t start = CounterNow();
    const bool ok = step();
    if (timings) std::fprintf(stderr, "timing: %s %.1f ms\n", phase.c_str(), (CounterNow() - start) / 1e6);
    return ok;
  };

  if (!timed("load", [&] {
        document.LoadFile(input);
        return document.Ready && !document.LoadFailed;
      })) {
    return kFailure;
  }
  TProcessor processor(host, document);
  for (const TOperation& op : operations) {
    std::string phase = op.name;
    for (const std::string& value : op.args) phase += " " + value;
    if (!timed(phase, [&] { return processor.Apply(op); })) return kFailure;
  }
  ApplyTags(document, tagOptions);
  bool started = false;
  timed("save", [&] {
    started = document.SaveAs(output);
    return started;
  });
  if (!host.UsageError().empty()) throw EUsage(host.UsageError());
  if (!started || !document.Saved) {
    if (host.MessagesShown() == 0) std::fprintf(stderr, "sonvale-cli: the file was not saved\n");
    return kFailure;
  }
  return kOk;
}

}  // namespace sonvale::cli
