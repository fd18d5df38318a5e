// sonvale-cli record [--device N|NAME] [--rate R] [--channels C] [--duration T] -o OUT [writer options]:
// records from an input device until T has been recorded or Ctrl+C, and saves the take as OUT.
//
// A take that ends by itself (the device vanished, the scratch disk is full) is saved as far as it got, and
// the run then ends with status 1, so that a script does not take it for the whole recording.
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>

#include "audio/recorder.h"
#include "cli/cliargs.h"
#include "cli/documentfiles.h"
#include "cli/inputdevices.h"
#include "cli/names.h"
#include "cli/outputnames.h"
#include "cli/writeroptions.h"
#include "engine/decibels.h"
#include "engine/documentlimits.h"
#include "engine/largefile.h"
#include "engine/utime.h"
#include "engine/wavfile.h"

namespace sonvale::cli {
namespace {

struct TRecordRequest {
  std::string device;       // as typed; empty: the default input
  int rate = 0;             // 0: the device's
  int channels = 0;         // 0: the device's, at most 2
  int64_t durationMs = -1;  // -1: until Ctrl+C
  std::string output;
  TCliHost::TOptions writerOptions;
};

// A length of recording: a plain number is seconds, as a person says how long to record; the time forms of
// positions are taken too. Frames are not: their count depends on a rate not known yet.
int64_t DurationMs(const std::string& text) {
  static const std::regex seconds(R"(\d+(?:\.\d*)?|\.\d+)");
  const int64_t ms = MillisecondsOf(std::regex_match(text, seconds) ? text + "s" : text, "--duration");
  if (ms <= 0) throw EUsage("--duration: a take needs a length above 0");
  return ms;
}

TRecordRequest ParseRequest(TArgs& args) {
  TRecordRequest request;
  while (!args.Done()) {
    const std::string arg = args.Next();
    if (arg == "--device") {
      request.device = args.Value(arg, "a device number or name");
    } else if (arg == "--rate") {
      request.rate =
          static_cast<int>(IntegerOf(args.Value(arg, "a rate"), kMinSampleRate, kMaxSampleRate, arg));
    } else if (arg == "--channels") {
      request.channels =
          ChooseName(arg, "a channel count", args.Value(arg, "1 or 2"), {"1", "mono", "2", "stereo"}) < 2 ? 1
                                                                                                          : 2;
    } else if (arg == "--duration") {
      request.durationMs = DurationMs(args.Value(arg, "a length of time"));
    } else if (arg == "-o") {
      request.output = args.Value(arg, "a file name");
    } else if (TakeWriterOption(arg, args, request.writerOptions)) {
    } else {
      throw EUsage("unknown option '" + arg + "'");
    }
  }
  if (request.output.empty()) throw EUsage("record needs -o OUT");
  return request;
}

std::string FramesText(int64_t frames, int rate) {
  return MsToTimeText(frames * 1000 / rate);
}

// The one line a terminal shows while recording: time so far, the input's peak since the last line, and the
// losses so far.
void DrawStatus(TRecorder& recorder, const TTakeWriter& take) {
  const TInputLevels levels = recorder.TakeLevels();
  float peak = 0.0f;
  for (int c = 0; c < levels.channels && c < 2; ++c) peak = std::max(peak, levels.peak[c]);
  std::fprintf(stderr, "\rrecording %s  peak %6.1f dBFS  overruns %llu\033[K",
               FramesText(take.Frames(), take.Rate()).c_str(), static_cast<double>(LinearToDb(peak)),
               static_cast<unsigned long long>(recorder.Overruns()));
  std::fflush(stderr);
}

// Why the take ended before it was asked to; empty when it did not.
std::string EndedBecause(const TRecorder& recorder, const TTakeWriter& take) {
  if (const std::string error = take.Error(); !error.empty())
    return "the scratch disk took no more of the take (" + error + ")";
  if (recorder.DeviceEnded()) return "the input device ended the take: " + recorder.EndMessage();
  return "";
}

// A document of the take's first `frames` frames.
void MakeDocument(Twavefile& document, const TTakeWriter& take, int64_t frames, const std::string& name) {
  auto store = std::make_unique<TLargeFile>(take.Channels(), take.Rate());
  for (int c = 0; c < take.Channels(); ++c) {
    store->AppendSegment(c, TSegment{.length = frames, .start = 0, .column = c, .source = take.Source()});
  }
  store->UpdateLength();
  // The take's overview covers all of it; a take cut short gets one read from what is kept.
  document.NewFromStore(name, std::move(store), frames == take.Frames() ? take.Overview() : nullptr);
}

void PrintSummary(const TTakeWriter& take, int64_t frames, const std::string& device) {
  std::printf("recorded %s (%lld frames at %d Hz, %d channel%s) from %s\n",
              FramesText(frames, take.Rate()).c_str(), static_cast<long long>(frames), take.Rate(),
              take.Channels(), take.Channels() == 1 ? "" : "s", device.c_str());
  for (const TTakeDropout& dropout : take.Dropouts()) {
    if (dropout.frame >= frames) break;
    const int64_t length = std::min(dropout.frames, frames - dropout.frame);
    std::printf("dropout at %s: %lld frames (%.1f ms) of silence stand for lost input\n",
                FramesText(dropout.frame, take.Rate()).c_str(), static_cast<long long>(length),
                static_cast<double>(length) * 1000.0 / take.Rate());
  }
}

}  // namespace

int Record(TArgs args) {
  const TRecordRequest request = ParseRequest(args);
  const int interruptsBefore = InterruptCount();
  TEncManager encoders;
  encoders.RegisterWriters();
  CheckOutputPlaces({request.output}, encoders);
  if (std::string problem;
      !CheckWriterOptions(*encoders.CreateWriter(request.output), request.writerOptions, problem))
    throw EUsage(problem);

  std::unique_ptr<TRecorder> opened;
  try {
    TRecorderSettings settings;
    if (!request.device.empty())
      settings.device = ChooseInputDevice(ListCaptureDevices(), request.device).name;
    // The device runs at its own rate; the take writer converts to the one asked for.
    settings.takeRate = request.rate;
    settings.takeChannels = request.channels;
    opened = std::make_unique<TRecorder>(settings);
  } catch (const ECaptureError& e) {
    PrintProblem("", std::string("can not record: ") + e.what());
    return kFailure;
  }
  TRecorder& recorder = *opened;
  const int64_t limit = request.durationMs < 0 ? -1 : request.durationMs * recorder.TakeRate() / 1000;

  // Ctrl+C while the device was being found and opened: nothing is recorded.
  if (InterruptCount() != interruptsBefore || TerminationSignal() != 0) {
    PrintProblem(request.output, "not recorded: cancelled");
    return kFailure;
  }
  // The host answers Ctrl+C from now on: the first one ends the take, a later one cancels the save.
  TCliHost host(request.writerOptions);
  host.SetContext(request.output);
  recorder.StartTake();
  const bool terminal = isatty(STDERR_FILENO) != 0;
  int64_t lastDraw = CounterNow();
  std::string endedBecause;
  while (true) {
    const TTakeWriter& take = *recorder.Take();
    if (limit >= 0 && take.Frames() >= limit) break;
    if (endedBecause = EndedBecause(recorder, take); !endedBecause.empty()) break;
    if (host.InterruptRequested()) break;
    if (terminal && CounterElapsedMs(lastDraw) >= 100) {
      DrawStatus(recorder, take);
      lastDraw = CounterNow();
    }
    host.ProcessOne(20);
  }
  if (terminal) std::fprintf(stderr, "\r\033[K");
  const std::shared_ptr<TTakeWriter> take = recorder.StopTake();
  if (TerminationSignal() != 0) return kFailure;  // asked to end: nothing more is written
  const int64_t frames = limit >= 0 ? std::min(limit, take->Frames()) : take->Frames();
  if (!endedBecause.empty())
    PrintProblem(recorder.DeviceName(),
                 endedBecause + "; the " + FramesText(frames, take->Rate()) + " recorded before are kept");
  if (frames == 0) {
    PrintProblem(request.output, "not saved: nothing was recorded");
    return kFailure;
  }
  PrintSummary(*take, frames, recorder.DeviceName());
  std::fflush(stdout);
  Twavefile document(host, encoders);
  MakeDocument(document, *take, frames, request.output);
  if (!SaveOutput(host, document, request.output)) return kFailure;
  return endedBecause.empty() ? kOk : kFailure;
}

}  // namespace sonvale::cli
