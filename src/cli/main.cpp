// sonvale-cli: Sonvale Audio Editor's batch front end.
#include <cstdio>
#include <cstring>
#include <string>

#include "version.h"

namespace {

constexpr const char* kUsage =
    "Usage: sonvale-cli [--help] [--version]\n"
    "\n"
    "Sonvale Audio Editor's command-line front end: the editor's engine without a window.\n"
    "\n"
    "Options:\n"
    "  --help       show this text and exit\n"
    "  --version    print the program's version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string arg = argv[1];
  if (arg == "--help" || arg == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arg == "--version") {
    std::printf("sonvale-cli %s\n", SONVALE_VERSION);
    return 0;
  }
  std::fprintf(stderr, "sonvale-cli: unknown option '%s'\n\n%s", arg.c_str(), kUsage);
  return 2;
}
