// Helpers of the benchmarks that run programs: a scratch folder for the run, and quiet shell commands.
#pragma once

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace sonvale::bench {

// A new folder under the system temporary folder (with a trailing "/"), made the temporary folder of the
// programs this run starts; exits when it can not be made.
inline std::string ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sonvale-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::string folder = pattern + "/";
  setenv("TMPDIR", folder.c_str(), 1);
  return folder;
}

// Runs a shell command quietly; ends the benchmark when it fails.
inline void Shell(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

}  // namespace sonvale::bench
