/*
 * Lists the sound server's sources as input devices and opens each input as a TCaptureStream on
 * that server; both calls here go only through the sound server, which also supplies the backend
 * name in each entry.
 */
#include "audio/captureinput.h"

#include "audio/capturedevices.h"
#include "audio/capturestream.h"

namespace sonvale {

std::vector<TCaptureDeviceInfo> ListCaptureDevices() {
  std::vector<TCaptureDeviceInfo> devices;
  for (const TCaptureSourceInfo& source : ListCaptureSources()) {
    // Each source's fields carry over in order, and the backend text always reads "PulseAudio".
    devices.push_back({source.name, source.description, source.rate, source.channels, source.isDefault,
                       source.isMonitor, "PulseAudio"});
  }
  return devices;
}

std::unique_ptr<TCaptureInput> OpenCaptureInput(const std::string& device, int rate, int channels,
                                                TCaptureInput::TFramesCallback onFrames,
                                                TCaptureInput::TEndCallback onEnd) {
  return std::make_unique<TCaptureStream>(device, rate, channels, std::move(onFrames), std::move(onEnd));
}

}  // namespace sonvale
