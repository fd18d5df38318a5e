// The input sources of the sound server, for choosing where a take comes from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/captureconnection.h"

namespace sonvale {

struct TCaptureSourceInfo {
  uint32_t index = 0;
  std::string name;         // what TCaptureStream opens
  std::string description;  // what a person reads
  int rate = 0;             // the source's own rate and channels
  int channels = 0;
  bool isDefault = false;
  // A monitor plays back what an output device plays, rather than a microphone or line input.
  bool isMonitor = false;
};

// Every source of the server in its own order. Connects to the server and waits for its answer, so it may
// take a while: call it from any thread, but not on the user-interface thread while the program starts (the
// caller chooses when the list is needed). Throws ECaptureError when no server answers.
std::vector<TCaptureSourceInfo> ListCaptureSources();

}  // namespace sonvale
