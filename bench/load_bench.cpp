// Opening and converting files: sonvale-cli beside the ffmpeg command a user would run instead, on material
// made here, plus the peak memory of opening a long file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "benchshell.h"
#include "benchtable.h"

using namespace sonvale::bench;

namespace {

// Scratch folder path set once at the start of main; every file name is appended to it directly
// with no separator in between.
std::string dir;

// The trailing space lets each caller append a subcommand straight after the program path.
std::string Cli() {
  return std::string(SONVALE_CLI) + " ";
}

// Runs a command in a child process and returns its peak resident memory in MiB.
double PeakMemoryMiB(const std::string& command) {
  // The child runs the command through sh with all output discarded; the parent's wait4 then
  // collects the child's resource usage.
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", (command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit skips the parent's atexit handlers and does not flush the
    // stdio buffers copied by fork.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
  return usage.ru_maxrss / 1024.0;
}

// Runs a command and returns the milliseconds of the phase `phase` that sonvale-cli --timings reported.
double PhaseSeconds(const std::string& command, const std::string& phase) {
  // The redirections are applied in order: stderr first joins the pipe, then stdout goes to
  // /dev/null, so only stderr, where the timings are printed, is read.
  FILE* pipe = popen((command + " 2>&1 >/dev/null").c_str(), "r");
  char line[512];
  double ms = -1;
  while (fgets(line, sizeof line, pipe) != nullptr) {
    const std::string text = line;
    const std::string prefix = "timing: " + phase + " ";
    // The rfind at position 0 acts as a starts-with test, and a later matching line overrides an
    // earlier one. stod reads the leading number, so "timing: save 812.5" gives 812.5, which is
    // returned as 0.8125.
    if (text.rfind(prefix, 0) == 0) ms = std::stod(text.substr(prefix.size()));
  }
  pclose(pipe);
  // A missing timing line stops the whole benchmark with status 1 rather than putting a bogus row
  // in the table.
  if (ms < 0) {
    std::fprintf(stderr, "no timing for %s from: %s\n", phase.c_str(), command.c_str());
    std::exit(1);
  }
  return ms / 1000.0;
}

// Compares the CLI's info command with ffmpeg decoding the same file to raw 32-bit floats;
// SideBySide gets 5 and the two actions and returns one time for each.
void OpenBenchmark(const char* label, const std::string& file) {
  const auto [ours, peer] = SideBySide(
      5, [&] { Shell(Cli() + "info '" + file + "'"); },
      [&] { Shell("ffmpeg -nostdin -y -i '" + file + "' -f f32le '" + dir + "out.raw'"); });
  // For example, 1.10 s against 1.00 s gives 1.10x, which passes; 1.20 s would fail the 1.15
  // bound.
  const double ratio = ours / peer;
  Row(std::string("open 10 min stereo ") + label + " (document + overview)", Format("%.2f s", ours),
      Format("%.2f s ffmpeg -f f32le", peer), Format("%.2fx", ratio), "<= 1.15x", ratio <= 1.15);
}

}  // namespace

int main() {
  dir = ScratchFolder();
  std::fprintf(stderr, "making test material...\n");
  // A two-channel expression at 44100 Hz, with '|' separating the channels; the duration is
  // appended by each caller (600 s here, 3600 s for the hour file).
  const std::string music =
      "aevalsrc='0.4*sin(2*PI*220*t)+0.2*sin(2*PI*3300*t)*sin(t)|0.4*sin(2*PI*330*t)':s=44100";
  Shell("ffmpeg -nostdin -y -f lavfi -i \"" + music + ":d=600\" -c:a flac -sample_fmt s16 '" + dir +
        "ten.flac'");
  // The MP3 is encoded from the FLAC, so both open benchmarks read the same audio.
  Shell("ffmpeg -nostdin -y -i '" + dir + "ten.flac' -c:a libmp3lame -b:a 192k '" + dir + "ten.mp3'");

  OpenBenchmark("FLAC", dir + "ten.flac");
  OpenBenchmark("MP3", dir + "ten.mp3");

  const auto [ours, peer] = SideBySide(
      5, [&] { Shell(Cli() + "process '" + dir + "ten.flac' -o '" + dir + "ours.wav'"); },
      [&] { Shell("ffmpeg -nostdin -y -i '" + dir + "ten.flac' '" + dir + "theirs.wav'"); });
  Row("process 10 min FLAC -o 16-bit WAV", Format("%.2f s", ours), Format("%.2f s ffmpeg", peer),
      Format("%.2fx", ours / peer), "<= 1.5x", ours / peer <= 1.5);

  // A 16-bit PCM copy that serves as the common input for the conversion, effect and encoder runs.
  Shell("ffmpeg -nostdin -y -i '" + dir + "ten.flac' -c:a pcm_s16le '" + dir + "ten.wav'");
  std::vector<double> convertPhase;
  std::vector<double> soxRun;
  for (int i = 0; i < 5; ++i) {
    // Only the CLI's reported conversion phase is counted, and the phase name is the option text
    // itself; sox is timed over its whole run.
    convertPhase.push_back(PhaseSeconds(Cli() + "process '" + dir +
                                            "ten.wav' --convert 48000 2 --timings -o '" + dir +
                                            "ours48.wav' --codec 'IEEE float signed 32 bit'",
                                        "--convert 48000 2"));
    soxRun.push_back(Seconds([&] {
      Shell("sox '" + dir + "ten.wav' -e floating-point -b 32 '" + dir + "sox48.wav' rate -v 48000");
    }));
  }
  const double convert = Median(convertPhase);
  const double sox = Median(soxRun);
  Row("convert 10 min stereo 44100 -> 48000 Hz", Format("%.2f s (operation)", convert),
      Format("%.2f s sox rate -v", sox), Format("%.2fx", convert / sox), "<= 1.1x", convert / sox <= 1.1);

  // Effects: the operation's phase against sox's whole run on the same file.
  const std::string wav = "'" + dir + "ten.wav'";
  // Each first string is both appended to the command and used as the phase name to look for; the
  // second is the sox effect it is compared with.
  const std::pair<const char*, const char*> effects[] = {
      {"--volume 50", "vol 0.5"},
      {"--normalize 95", "norm -0.45"},
      {"--filter peak 1000 0.7 6", "equalizer 1000 0.7q 6"},
      {"--compressor -20 0 3 150 3 0", "compand 0.003,0.15 -20,-20,0,-13.33"},
  };
  for (const auto& [ours, theirs] : effects) {
    std::vector<double> phase;
    std::vector<double> peer;
    for (int i = 0; i < 3; ++i) {
      phase.push_back(PhaseSeconds(Cli() + "process " + wav + " " + ours + " --timings -o '" + dir +
                                       "fx.wav' --codec 'IEEE float signed 32 bit'",
                                   ours));
      peer.push_back(Seconds(
          [&] { Shell("sox " + wav + " -e floating-point -b 32 '" + dir + "sox-fx.wav' " + theirs); }));
    }
    const double ratio = Median(phase) / Median(peer);
    Row(std::string(ours) + " on 10 min stereo", Format("%.2f s (operation)", Median(phase)),
        Format("%.2f s sox ", Median(peer)) + theirs, Format("%.2fx", ratio), "<= 1.0x", ratio <= 1.0);
  }
  std::string gains;
  // Builds 31 comma-separated gains with no leading comma, alternating "3,-4.5,...", so the 16
  // even bands get 3 and the 15 odd bands get -4.5, and none is zero.
  for (int band = 0; band < 31; ++band) gains += std::string(band ? "," : "") + (band % 2 ? "-4.5" : "3");
  std::vector<double> eq;
  for (int i = 0; i < 3; ++i) {
    eq.push_back(PhaseSeconds(Cli() + "process " + wav + " --eq " + gains + " --timings -o '" + dir +
                                  "eq.wav' --codec 'IEEE float signed 32 bit'",
                              "--eq " + gains));
  }
  // This is 600 s of audio divided by the median phase time; for example, 4 s gives 150x, which
  // meets the 100x bound.
  const double realTime = 600.0 / Median(eq);
  Row("31-band equalizer, all bands non-zero, 10 min stereo", Format("%.2f s (operation)", Median(eq)), "-",
      Format("%.0fx real time", realTime), ">= 100x", realTime >= 100);

  // Writers: the save phase against the reference encoder's whole run on the same file.
  Shell("ffmpeg -nostdin -y -i '" + dir + "ten.wav' -ar 48000 -c:a pcm_s16le '" + dir + "ten48.wav'");
  struct Encoder {
    const char* label;
    const char* input;
    const char* output;
    const char* options;
    std::string reference;
  };
  // Opus is fed the 48 kHz copy, while the other encoders take the 44100 Hz file.
  const Encoder encoders[] = {
      {"FLAC level 5", "ten.wav", "ours.flac", "--level 5",
       "flac -5 -f -s -o '" + dir + "ref.flac' '" + dir + "ten.wav'"},
      {"MP3 CBR 192", "ten.wav", "ours.mp3", "--bitrate 192",
       "lame --quiet -b 192 '" + dir + "ten.wav' '" + dir + "ref.mp3'"},
      {"Ogg Vorbis quality 5", "ten.wav", "ours.ogg", "--quality 5",
       "oggenc -Q -q 5 -o '" + dir + "ref.ogg' '" + dir + "ten.wav'"},
      {"Opus 128 (48 kHz)", "ten48.wav", "ours.opus", "--bitrate 128",
       "opusenc --quiet --bitrate 128 '" + dir + "ten48.wav' '" + dir + "ref.opus'"},
      {"AAC 128", "ten.wav", "ours.m4a", "--bitrate 128",
       "ffmpeg -nostdin -y -i '" + dir + "ten.wav' -c:a aac -b:a 128k '" + dir + "ref.m4a'"},
  };
  for (const Encoder& e : encoders) {
    std::vector<double> save;
    std::vector<double> reference;
    for (int i = 0; i < 3; ++i) {
      // Only the CLI's "save" phase is timed, against the reference encoder's whole run.
      save.push_back(PhaseSeconds(
          Cli() + "process '" + dir + e.input + "' --timings -o '" + dir + e.output + "' " + e.options,
          "save"));
      reference.push_back(Seconds([&] { Shell(e.reference); }));
    }
    const double ratio = Median(save) / Median(reference);
    // The reference column shows only the command up to its first space, which is the program
    // name.
    Row(std::string("save 10 min stereo as ") + e.label, Format("%.2f s (save)", Median(save)),
        Format("%.2f s ", Median(reference)) + e.reference.substr(0, e.reference.find(' ')),
        Format("%.2fx", ratio), "<= 1.1x", ratio <= 1.1);
  }

  Shell("ffmpeg -nostdin -y -f lavfi -i \"" + music + ":d=3600\" -c:a flac -sample_fmt s16 '" + dir +
        "hour.flac'");
  const double peak = PeakMemoryMiB(Cli() + "info '" + dir + "hour.flac'");
  // Multiplying MiB by 1.048576 gives MB; for example, 76.3 MiB comes to 80.0 MB, right at the
  // bound.
  Row("peak memory opening 1 h stereo FLAC", Format("%.1f MiB", peak), "-", Format("%.1f MiB", peak),
      "<= 80 MB", peak * 1.048576 <= 80.0);

  std::filesystem::remove_all(dir);
  return 0;
}
