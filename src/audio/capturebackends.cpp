// ListCaptureDevices and OpenCaptureInput of captureinput.h, which choose between the backends. They live
// apart from captureinput.h's own unit because the backends include that header: together they would include
// themselves.
#include "audio/captureinput.h"

#include "audio/capturedevices.h"
#include "audio/capturestream.h"
#include "audio/portaudiocapture.h"

namespace sonvale {

namespace {

// Whether a sound server answers; `why` gets the reason when none does.
bool ServerAnswers(std::string& why) {
  try {
    TCaptureConnection probe;
    return true;
  } catch (const ECaptureError& e) {
    why = e.what();
    return false;
  }
}

// The server's failure and PortAudio's, as one message: "Sound input call failed: A; B".
ECaptureError BothFailed(const std::string& server, const ECaptureError& portAudio) {
  std::string second = portAudio.what();
  const size_t colon = second.find(": ");
  if (colon != std::string::npos) second.erase(0, colon + 2);
  return ECaptureError(server + "; " + second);
}

}  // namespace

std::vector<TCaptureDeviceInfo> ListCaptureDevices() {
  std::vector<TCaptureDeviceInfo> devices;
  std::string why;
  try {
    for (const TCaptureSourceInfo& source : ListCaptureSources()) {
      devices.push_back({source.name, source.description, source.rate, source.channels, source.isDefault,
                         source.isMonitor, "PulseAudio"});
    }
    return devices;
  } catch (const ECaptureError&) {
    if (ServerAnswers(why)) throw;
  }
  try {
    devices = ListPortAudioInputs();
    if (devices.empty())
      throw ECaptureError("Sound input call failed: there is no ALSA or JACK input device");
  } catch (const ECaptureError& e) {
    throw BothFailed(why, e);
  }
  return devices;
}

std::unique_ptr<TCaptureInput> OpenCaptureInput(const std::string& device, int rate, int channels,
                                                TCaptureInput::TFramesCallback onFrames,
                                                TCaptureInput::TEndCallback onEnd) {
  // A name the fallback listed opens its device whether or not a server has come up since.
  if (IsPortAudioInputName(device))
    return std::make_unique<TPortAudioCapture>(device, rate, channels, std::move(onFrames), std::move(onEnd));
  std::string why;
  try {
    return std::make_unique<TCaptureStream>(device, rate, channels, onFrames, onEnd);
  } catch (const ECaptureError&) {
    // A server that answers refused the device or the format; a named source has no stand-in without one.
    if (ServerAnswers(why) || !device.empty()) throw;
  }
  try {
    return std::make_unique<TPortAudioCapture>(device, rate, channels, std::move(onFrames), std::move(onEnd));
  } catch (const ECaptureError& e) {
    throw BothFailed(why, e);
  }
}

}  // namespace sonvale
