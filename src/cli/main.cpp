// sonvale-cli: Sonvale Audio Editor's batch front end.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/cliargs.h"
#include "engine/instancefolder.h"
#include "engine/tempfiles.h"
#include "engine/utime.h"
#include "cli/version.h"

using namespace sonvale;
using namespace sonvale::cli;

namespace {

// With no command, main writes this text to stderr with the usage status; --help writes it to
// stdout with status 0.
constexpr const char* kUsageText =
    "Usage: sonvale-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Sonvale Audio Editor's command-line front end: the editor's engine without a window.\n"
    "\n"
    "Commands:\n"
    "  info [--json] FILE...            print each file's format, tags, markers and regions (--json: as a\n"
    "                                   JSON list; positions in frames)\n"
    "  process IN... [OPERATIONS] -o OUT [--format EXT] [-j N]\n"
    "                                   open each IN, apply the operations in order, save as OUT:\n"
    "                                   a file (one IN), a folder ending in / (each output keeps its IN's\n"
    "                                   base name, with the extension EXT when given) or a pattern with %n\n"
    "                                   (IN's base name) and %d (its number, from 1; %03d pads it).\n"
    "                                   -j N: N files at once (default: the number of cores). Several files\n"
    "                                   print one line each; an output two files would share is refused.\n"
    "  split IN (--parts N | --time T | --samples S) -o PATTERN\n"
    "                                   save each part of IN as PATTERN with %d the part number (from 1)\n"
    "  split IN --regions [--markers-from FILE] -o PATTERN\n"
    "                                   save each region of IN (without regions: each stretch between its\n"
    "                                   markers) as PATTERN: %n IN's base name, %d the number (%03d pads\n"
    "                                   it), %t the region's name, %% a percent sign; TITLE = the name.\n"
    "                                   --markers-from adds the markers of a label file (see process).\n"
    "                                   A name two parts share or a file that exists: nothing is written\n"
    "  spectrum FILE [--select A B] [--fft N] [--window NAME]\n"
    "                                   print the average spectrum: frequency (Hz) and level (dB) per bin\n"
    "  play FILE [--select A B] [--channels LIST] [--loop] [--device N] [--volume P]\n"
    "                                   play FILE (or A..B, B excluded) with a level meter; P is 1..10000\n"
    "  record [--device N|NAME] [--rate R] [--channels 1|2] [--duration T] -o OUT\n"
    "                                   record from the default input, or input N of the devices list, or\n"
    "                                   the one whose name or description holds NAME (any letter case),\n"
    "                                   until T has been recorded (seconds, or a time as below; the take\n"
    "                                   is cut to exactly T) or Ctrl+C; then save OUT with the writer\n"
    "                                   options. R and C: the take's format (default: the device's). Prints\n"
    "                                   the length and every dropout (lost input, kept as silence). A take\n"
    "                                   ended by the device or a full scratch disk is saved as far as it\n"
    "                                   got, with exit status 1.\n"
    "  devices                          list the sound output devices, then the inputs (indented)\n"
    "\n"
    "Positions and lengths: frames (44100), seconds (1.5s), milliseconds (250ms) or [[hh:]mm:]ss[.mmm]\n"
    "(1:02.5, 00:00:01.000). Names (curves, filter types, windows, modes, codecs) are matched in any\n"
    "letter case.\n"
    "\n"
    "Operations (process), each as the editor's command:\n"
    "  --select START END   select START..END (END included)     --select-all, --deselect\n"
    "  --cursor POS         put the cursor at POS                  --channels 0|1|0,1|all\n"
    "  --delete, --trim, --copy, --cut (need a selection)         --mute, --swap\n"
    "  --insert-silence LEN insert LEN of silence at the cursor\n"
    "  --paste MODE         insert, begin, end, replace (a selection), overwrite or mix\n"
    "  --undo, --redo       (files that use the clipboard are processed one at a time)\n"
    "  --convert RATE CHANNELS           e.g. --convert 48000 2\n"
    "  --trim-silence DB KEEP MODE       threshold in dB (-90..0), silence to keep in seconds (0.5)\n"
    "                                    or a time as above, MODE leading|trailing|both\n"
    "  --marker POS NAME                 add a marker at POS\n"
    "  --region START END NAME           add a region from START to END (END excluded)\n"
    "  --markers-from FILE               add the markers of a label file (START<tab>END<tab>NAME lines,\n"
    "                                    in seconds; a marker has START = END)\n"
    "  --markers-to FILE                 write the markers as a label file (%n and %d as in OUT)\n"
    "  --markers-at-silence DB MINLEN    add a region around each stretch louder than DB (-90..0) in the\n"
    "                                    selection or the whole file; a silence shorter than MINLEN\n"
    "                                    (seconds or a time as above) does not part a stretch\n"
    "  --timings            print the time of loading, each operation and saving on stderr\n"
    "\n"
    "Tags (process, split): the file's tags and pictures are kept; split parts get TRACKNUMBER = part number\n"
    "  --tag KEY=VALUE      set or replace tag KEY (an empty VALUE removes it)   --no-tags  save no tags\n"
    "\n"
    "Effects (process), over the selection or the whole file, in the dialogs' units:\n"
    "  --normalize PCT [--dc] [--independent]   --volume PCT        --loudness LUFS\n"
    "  --fade-in CURVE, --fade-out CURVE (0-15 or the curve's name)   --invert, --reverse\n"
    "  --filter TYPE FREQ Q GAIN (lowpass, highpass, bandpass, bandstop, peak, lowshelf, highshelf)\n"
    "  --eq G1,...,G31 (dB)   --smooth N   --gate ATTACK RELEASE THRESHOLD MAKEUP\n"
    "  --limiter RELEASE CEILING THRESHOLD   --compressor THRESHOLD KNEE ATTACK RELEASE RATIO MAKEUP\n"
    "  --declick THRESHOLD FUSION BURST\n"
    "\n"
    "Writer options (process, split, record); the format follows the output's extension:\n"
    "  .wav, .aiff  --codec NAME (as the WAV settings list names it; default \"PCM signed 16 bit\")\n"
    "  .mp3         --mode cbr|vbr|abr, --bitrate KBPS, --max-bitrate KBPS, --quality 0-8, --crc\n"
    "  .flac        --bits 24|16|8, --level 0-8, --non-subset\n"
    "  .ogg         --quality 0-10\n"
    "  .opus        --mode cbr|vbr, --bitrate KBPS (the document must be at 8, 12, 16, 24 or 48 kHz)\n"
    "  .wma         --wma-codec NAME, --bitrate KBPS\n"
    "  .m4a         --bitrate KBPS\n"
    "\n"
    "Options:\n"
    "  --help       show this text and exit\n"
    "  --version    print the program's version and exit\n"
    "\n"
    "Messages: one line each, \"sonvale-cli: FILE: what went wrong, and why\".\n"
    "Exit status: 0 done, 1 failed (any file of several; the others are still done), 2 wrong usage.\n"
    "Ctrl+C cancels the running operations; SIGTERM and SIGHUP cancel them, remove the temporary files and\n"
    "end the program.\n";

// Runs a command in a temporary folder of this run's own, removed when it returns; the folders that killed
// runs left behind are removed first.
int RunCommand(const std::string& command, TArgs args) {
  // A function-local static map, built on first use; lookups are exact and case-sensitive, so
  // "Info" is an unknown command.
  static const std::map<std::string, int (*)(TArgs)> commands = {
      {"info", Info}, {"process", Process}, {"split", Split},   {"spectrum", Spectrum},
      {"play", Play}, {"devices", Devices}, {"record", Record},
  };
  const auto found = commands.find(command);
  // Thrown before any temporary folder exists, and main reports it with status 2 and the hint to
  // try --help.
  if (found == commands.end()) throw EUsage("unknown command '" + command + "'");
  const std::string base = TempBaseFolder();
  // The sweep runs before this run's own folder is created, so that folder can not be among those
  // removed.
  SweepDeadInstances(base);
  // The folder lives until this function returns or throws; the command runs entirely within its
  // lifetime.
  const TInstanceFolder folder(base);
  // The command receives the remaining arguments and parses them itself.
  return found->second(std::move(args));
}

// Output to a closed pipe fails quietly while SIGPIPE is ignored; the failure is found here.
bool OutputWritten() {
  // errno is captured right after the flush, before another call can overwrite it.
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  // ferror also reports an error that an earlier printf left on the stream, even when the final
  // flush succeeds; no errno belongs to that case, so the message says only "write error".
  if (flushed && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "sonvale-cli: can not write the output: %s\n",
               flushed ? "write error" : std::strerror(error));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // A call with only the program name counts as wrong usage.
  if (argc < 2) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  // The handlers are installed before any command runs, so a signal that arrives while a file
  // loads is already caught.
  InstallCliSignalHandlers();
  const std::string command = argv[1];
  // The command name itself is left out; the command sees only what follows it.
  TArgs args(std::vector<std::string>(argv + 2, argv + argc));
  // Starts as failure, so any path that never sets it reports failure.
  int status = kFailure;
  try {
    // Help and version are handled before RunCommand, so they need no temporary folder and no
    // sweep.
    if (command == "--help" || command == "-h") {
      std::fputs(kUsageText, stdout);
      status = kOk;
    } else if (command == "--version") {
      std::printf("sonvale-cli %s\n", SONVALE_VERSION);
      status = kOk;
    } else {
      status = RunCommand(command, std::move(args));
    }
  } catch (const EUsage& e) {
    std::fprintf(stderr, "sonvale-cli: %s\nTry 'sonvale-cli --help'.\n", e.what());
    status = kUsage;
  } catch (const EConvertError& e) {
    // Conversion errors share the usage message, the hint and status 2.
    std::fprintf(stderr, "sonvale-cli: %s\nTry 'sonvale-cli --help'.\n", e.what());
    status = kUsage;
  } catch (const std::exception& e) {
    // Other exceptions give status 1 without the hint; the message is the exception's own text.
    std::fprintf(stderr, "sonvale-cli: %s\n", e.what());
    status = kFailure;
  }
  // A failed write turns only success into failure; a usage status of 2 is kept as it is.
  if (!OutputWritten() && status == kOk) status = kFailure;
  // Everything is cleaned up; a run ended by a signal reports it as its parent expects, by dying of it.
  if (const int signal = TerminationSignal(); signal != 0) {
    // strsignal is the POSIX name lookup for the signal number.
    std::fprintf(stderr, "sonvale-cli: stopped by %s\n", strsignal(signal));
    // The default action is restored first, so that the raise terminates the process instead of
    // entering the installed handler again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  // Reached when no terminating signal was recorded, or when the raised signal did not end the
  // process.
  return status;
}
