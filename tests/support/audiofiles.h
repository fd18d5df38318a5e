// Test support: audio files made by the real encoders on this machine, and FFmpeg's own decode of them.
#pragma once

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace sonvale::testing {

// Runs a shell command; true when it exited 0. Its output is kept out of the test log.
inline bool RunQuietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Makes `path` with ffmpeg from a lavfi source: `source` is the -f lavfi input, `options` the output options.
inline bool Ffmpeg(const std::string& path, const std::string& source, const std::string& options) {
  return RunQuietly("ffmpeg -nostdin -y -f lavfi -i '" + source + "' " + options + " '" + path + "'");
}

// What a shell command prints on stdout and stderr together.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

// Interleaved 32-bit floats of every channel of the file, as FFmpeg's command line decodes them.
inline std::vector<float> FfmpegFloats(const std::string& path) {
  std::vector<float> samples;
  FILE* pipe = popen(("ffmpeg -nostdin -loglevel error -i '" + path + "' -f f32le -").c_str(), "r");
  if (pipe == nullptr) return samples;
  float block[4096];
  size_t got;
  while ((got = fread(block, sizeof(float), 4096, pipe)) > 0)
    samples.insert(samples.end(), block, block + got);
  pclose(pipe);
  return samples;
}

}  // namespace sonvale::testing
