// sonvale-cli: Sonvale Audio Editor's batch front end.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clihost.h"
#include "encmanager.h"
#include "fileproperties.h"
#include "version.h"
#include "wavfile.h"

using namespace sonvale;

namespace {

constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "Usage: sonvale-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Sonvale Audio Editor's command-line front end: the editor's engine without a window.\n"
    "\n"
    "Commands:\n"
    "  info FILE                       print the file's format and tags\n"
    "  process IN [OPERATIONS] -o OUT  open IN, apply the operations in order, save as OUT\n"
    "                                  (the format follows OUT's extension: .wav or .aiff)\n"
    "\n"
    "Writer options (process):\n"
    "  --codec NAME     WAV/AIFF codec, as the WAV settings list names it (default \"PCM signed 16 bit\")\n"
    "\n"
    "Options:\n"
    "  --help       show this text and exit\n"
    "  --version    print the program's version and exit\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 wrong usage. Ctrl+C cancels a running operation.\n";

int UsageError(const std::string& message) {
  std::fprintf(stderr, "sonvale-cli: %s\nTry 'sonvale-cli --help'.\n", message.c_str());
  return kUsage;
}

// Loads `name` into `document`; false (with the reason already on stderr) when it did not load.
bool Load(Twavefile& document, const std::string& name) {
  document.LoadFile(name);
  return document.Ready && !document.LoadFailed;
}

int Info(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("info takes one file name");
  TEncManager encoders;
  TCliHost host({});
  Twavefile document(host, encoders);
  if (!Load(document, args[0])) return kFailure;
  for (const TPropertyRow& row : FilePropertyRows(document)) {
    std::printf("%s: %s\n", row.property.c_str(), row.value.c_str());
  }
  return kOk;
}

int Process(const std::vector<std::string>& args) {
  std::string input;
  std::string output;
  TCliHost::TOptions writerOptions;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](const char* option) -> const std::string* {
      if (i + 1 >= args.size()) return nullptr;
      (void)option;
      return &args[++i];
    };
    if (arg == "-o") {
      const std::string* v = value("-o");
      if (v == nullptr) return UsageError("-o needs a file name");
      output = *v;
    } else if (arg == "--codec") {
      const std::string* v = value("--codec");
      if (v == nullptr) return UsageError("--codec needs a codec name");
      writerOptions["codec"] = *v;
    } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
      return UsageError("unknown operation or option '" + arg + "'");
    } else if (input.empty()) {
      input = arg;
    } else {
      return UsageError("unexpected argument '" + arg + "'");
    }
  }
  if (input.empty() || output.empty()) return UsageError("process needs an input file and -o OUT");

  TEncManager encoders;
  encoders.RegisterWriters();
  if (!encoders.CanWrite(output)) {
    std::string offered;
    for (int i = 0; i < encoders.Count(); ++i) offered += (i ? ", ." : ".") + encoders.ClassAt(i).extension;
    return UsageError("no writer for '" + output + "'; the formats are " + offered);
  }
  TCliHost host(writerOptions);
  Twavefile document(host, encoders);
  if (!Load(document, input)) return kFailure;
  const bool started = document.SaveAs(output);
  if (!host.UsageError().empty()) return UsageError(host.UsageError());
  if (!started || !document.Saved) {
    if (!host.ShowedMessage()) std::fprintf(stderr, "sonvale-cli: the file was not saved\n");
    return kFailure;
  }
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h") {
    std::fputs(kUsageText, stdout);
    return kOk;
  }
  if (command == "--version") {
    std::printf("sonvale-cli %s\n", SONVALE_VERSION);
    return kOk;
  }
  if (command == "info") return Info(args);
  if (command == "process") return Process(args);
  return UsageError("unknown command '" + command + "'");
}
