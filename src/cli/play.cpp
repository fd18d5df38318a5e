// sonvale-cli devices (the outputs, then the inputs), and sonvale-cli play FILE [--select A B] [--channels LIST] [--loop] [--device N]
// [--volume P]: plays through the player with a level meter per channel on the terminal, and says at the end
// how often the sound paused because the machine could not keep up.
#include <unistd.h>
#include <cstdio>
#include <limits>

#include "cli/cliargs.h"
#include "cli/documentfiles.h"
#include "cli/inputdevices.h"
#include "engine/documentlimits.h"
#include "audio/player.h"
#include "engine/utime.h"
#include "engine/wavfile.h"

namespace sonvale::cli {

int Devices(TArgs args) {
  if (!args.Done()) throw EUsage("devices takes no arguments");
  TSoundDevices devices;
  devices.Enumerate();
  for (size_t i = 0; i < devices.Items().size(); ++i) {
    std::printf("%zu: %s\n", i, devices.Items()[i].description.c_str());
  }
  PrintInputDevices();
  return kOk;
}

namespace {

// One line per channel: a bar of the meter value (1..128) and the level in dB.
void DrawMeter(const int values[2], int channels, bool redraw) {
  if (redraw) std::fprintf(stderr, "\033[%dA", channels);
  for (int c = 0; c < channels; ++c) {
    const int width = std::max(0, std::min(values[c], 128)) * 40 / 128;
    std::fprintf(stderr, "%s [%-40.*s] %6.1f dB\033[K\n", c == 0 ? "L" : "R", width,
                 "########################################", (values[c] - 128) * 90.0 / 127.0);
  }
}

}  // namespace

int Play(TArgs args) {
  std::string input, from, to, channels = "all";
  bool loop = false;
  int device = 0;
  int volume = 10000;
  while (!args.Done()) {
    const std::string arg = args.Next();
    if (arg == "--select") {
      from = args.Value(arg, "a start and an end");
      to = args.Value(arg, "a start and an end");
      for (const std::string& value : {from, to}) FramesOf(value, kMinSampleRate, arg);
    } else if (arg == "--channels") {
      channels = args.Value(arg, "0, 1, 0,1 or all");
      ChannelMaskOf(channels, arg);
    } else if (arg == "--loop") {
      loop = true;
    } else if (arg == "--device" || arg == "--volume") {
      const std::string& value = args.Value(arg, "a number");
      if (arg == "--device") {
        device = static_cast<int>(IntegerOf(value, 0, std::numeric_limits<int32_t>::max(), arg));
      } else {
        volume = static_cast<int>(IntegerOf(value, 1, 10000, arg));
      }
    } else {
      TakeInput(arg, input, "option");
    }
  }
  if (input.empty()) throw EUsage("play needs a file");

  TSoundDevices devices;
  devices.Enumerate();
  if (device >= static_cast<int>(devices.Items().size())) {
    throw EUsage("--device: the devices are 0 to " + std::to_string(devices.Items().size() - 1));
  }
  TEncManager encoders;
  TCliHost host({});
  Twavefile document(host, encoders);
  if (!LoadInput(host, document, input)) return kFailure;
  document.FChannelMask = ChannelMaskOf(channels, "--channels");
  int64_t start = 0;
  int64_t count = document.Length;
  if (!from.empty()) {
    start = FramesOf(from, document.SampleRate, "--select");
    const int64_t end = FramesOf(to, document.SampleRate, "--select");
    if (start > end || start >= document.Length) throw EUsage("--select: the range is not inside the file");
    count = std::min(end, document.Length - 1) -
            start;  // as the editor plays a selection: its last frame excluded
  }

  TPlayer player(devices.Items()[static_cast<size_t>(device)].id, host);
  player.SetVolume(VolumeFromBar(volume));
  bool playing = false;
  player.OnStatus = [&](bool now) { playing = now; };
  TWaveFormatEx format;
  FloatWaveFormat(static_cast<uint32_t>(document.SampleRate), document.Channels, 32, format);
  player.Prepare(document, format, start, count, loop);
  player.Play();
  const bool terminal = isatty(STDERR_FILENO) != 0;
  bool drawn = false;
  int64_t lastDraw = CounterNow();
  while (playing) {
    host.ProcessOne(20);
    if (host.InterruptRequested()) player.Stop();
    if (terminal && CounterElapsedMs(lastDraw) >= 100) {
      int values[2];
      player.GetLevels(values);
      DrawMeter(values, document.Channels, drawn);
      drawn = true;
      lastDraw = CounterNow();
    }
  }
  // The sound came out late but complete; say why it stopped in places.
  if (const int64_t underruns = player.Underruns(); underruns > 0) {
    std::fprintf(
        stderr, "sonvale-cli: %lld underrun%s: the machine could not keep up; playback paused for %s\n",
        static_cast<long long>(underruns), underruns == 1 ? "" : "s", underruns == 1 ? "it" : "them");
  }
  return kOk;
}

}  // namespace sonvale::cli
