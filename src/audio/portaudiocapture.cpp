#include "audio/portaudiocapture.h"

#include <portaudio.h>
#include <algorithm>
#include <cmath>
#include <functional>

#include "audio/soundoutput.h"

namespace sonvale {

namespace {

constexpr const char* kFailed = "Sound input call failed: ";

void Check(PaError error) {
  if (error == paNoError) return;
  std::string text = Pa_GetErrorText(error);
  if (error == paUnanticipatedHostError) {
    const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
    if (host != nullptr && host->errorText != nullptr && host->errorText[0] != '\0')
      text += std::string(" (") + host->errorText + ")";
  }
  throw ECaptureError(kFailed + text);
}

// The sound library as playback already keeps it, initialised once for the process; its failure reads as
// an input failure here.
void UseLibrary() {
  try {
    TSoundLibrary library;
  } catch (const ESoundError& e) {
    std::string text = e.what();
    const size_t colon = text.find(": ");
    throw ECaptureError(kFailed + (colon == std::string::npos ? text : text.substr(colon + 2)));
  }
}

// "ALSA" or "JACK" for the host interfaces a take may go through; empty for the others.
std::string BackendOf(PaHostApiIndex api) {
  const PaHostApiInfo* info = Pa_GetHostApiInfo(api);
  if (info == nullptr) return {};
  if (info->type == paALSA) return "ALSA";
  if (info->type == paJACK) return "JACK";
  return {};
}

int OwnChannels(const PaDeviceInfo& info) {
  return std::min(info.maxInputChannels, 2);
}

// Calls `visit` with each input device of ALSA and JACK, its index and its name; stops when it returns true.
void ForEachInput(const std::function<bool(PaDeviceIndex, const PaDeviceInfo&, const std::string& backend,
                                           const std::string& name)>& visit) {
  const PaDeviceIndex count = Pa_GetDeviceCount();
  for (PaDeviceIndex i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info == nullptr || info->maxInputChannels <= 0 || info->name == nullptr) continue;
    const std::string backend = BackendOf(info->hostApi);
    if (backend.empty()) continue;
    if (visit(i, *info, backend, backend + ":" + info->name)) return;
  }
}

}  // namespace

std::vector<TCaptureDeviceInfo> ListPortAudioInputs() {
  UseLibrary();
  const PaDeviceIndex defaultInput = Pa_GetDefaultInputDevice();
  std::vector<TCaptureDeviceInfo> devices;
  ForEachInput([&](PaDeviceIndex index, const PaDeviceInfo& info, const std::string& backend,
                   const std::string& name) {
    devices.push_back({name, std::string(info.name) + " (" + backend + ")",
                       static_cast<int>(std::lround(info.defaultSampleRate)), OwnChannels(info),
                       index == defaultInput, false, backend});
    return false;
  });
  return devices;
}

bool IsPortAudioInputName(const std::string& name) {
  return name.rfind("ALSA:", 0) == 0 || name.rfind("JACK:", 0) == 0;
}

TPortAudioCapture::TPortAudioCapture(const std::string& device, int rate, int channels,
                                     TFramesCallback onFrames, TEndCallback onEnd)
    : onFrames_(std::move(onFrames)), onEnd_(std::move(onEnd)) {
  UseLibrary();
  // Without a name: the default input, or the first one when the default belongs to neither ALSA nor JACK.
  const PaDeviceIndex defaultInput = Pa_GetDefaultInputDevice();
  PaDeviceIndex found = paNoDevice;
  ForEachInput(
      [&](PaDeviceIndex index, const PaDeviceInfo&, const std::string& backend, const std::string& name) {
        const bool exact = device.empty() ? index == defaultInput : name == device;
        if (exact || (device.empty() && found == paNoDevice)) {
          found = index;
          source_ = name;
          backend_ = backend;
        }
        return exact;
      });
  if (found == paNoDevice)
    throw ECaptureError(std::string(kFailed) + (device.empty() ? "there is no ALSA or JACK input device"
                                                               : "there is no such input device"));
  const PaDeviceInfo& info = *Pa_GetDeviceInfo(found);
  rate_ = rate > 0 ? rate : static_cast<int>(std::lround(info.defaultSampleRate));
  channels_ = channels > 0 ? channels : OwnChannels(info);
  PaStreamParameters input{};
  input.device = found;
  input.channelCount = channels_;
  input.sampleFormat = paFloat32;
  // The device's safer latency: a take favours no loss over a short delay, and it is still well under the
  // tenth of a second a level meter may lag.
  input.suggestedLatency = info.defaultHighInputLatency;
  Check(Pa_IsFormatSupported(&input, nullptr, rate_));
  PaStream* stream = nullptr;
  Check(Pa_OpenStream(&stream, &input, nullptr, rate_, paFramesPerBufferUnspecified, paNoFlag, &OnStream,
                      this));
  stream_ = stream;
  const PaError error = Pa_SetStreamFinishedCallback(stream, &OnFinished);
  if (error != paNoError) {
    Pa_CloseStream(stream);
    stream_ = nullptr;
    Check(error);
  }
}

TPortAudioCapture::~TPortAudioCapture() {
  Stop();
}

void TPortAudioCapture::Start() {
  if (stream_ == nullptr || started_ || ended_) throw ECaptureError(std::string(kFailed) + "already started");
  stopping_ = false;
  Check(Pa_StartStream(static_cast<PaStream*>(stream_)));
  started_ = true;
}

void TPortAudioCapture::Pause() {
  if (stream_ == nullptr || !started_ || paused_ || ended_) return;
  stopping_ = true;
  Pa_StopStream(static_cast<PaStream*>(stream_));
  paused_ = true;
}

void TPortAudioCapture::Resume() {
  if (stream_ == nullptr || !paused_ || ended_) return;
  stopping_ = false;
  Check(Pa_StartStream(static_cast<PaStream*>(stream_)));
  paused_ = false;
}

void TPortAudioCapture::Stop() {
  if (stream_ == nullptr) return;
  stopping_ = true;
  auto* stream = static_cast<PaStream*>(stream_);
  stream_ = nullptr;
  Pa_StopStream(stream);
  Pa_CloseStream(stream);
}

int TPortAudioCapture::OnStream(const void* input, void*, unsigned long frames,
                                const PaStreamCallbackTimeInfo*, unsigned long statusFlags,
                                void* userdata) noexcept {
  static_cast<TPortAudioCapture*>(userdata)->Deliver(static_cast<const float*>(input), frames, statusFlags);
  return paContinue;
}

void TPortAudioCapture::Deliver(const float* frames, unsigned long count, unsigned long statusFlags) {
  if ((statusFlags & paInputOverflow) != 0) overruns_.fetch_add(1);
  if (count == 0) return;
  // Without data for the stretch (not seen from an input-only stream, but the callback allows it), the
  // stretch is a gap: silence of its length in the take.
  if (frames == nullptr) {
    overruns_.fetch_add(1);
    if (onFrames_) onFrames_(nullptr, count);
    return;
  }
  if (onFrames_ && onFrames_(frames, count)) {
    delivered_.fetch_add(count);
  } else {
    refused_.fetch_add(count);
    overruns_.fetch_add(1);
  }
}

void TPortAudioCapture::OnFinished(void* userdata) noexcept {
  auto* self = static_cast<TPortAudioCapture*>(userdata);
  if (self->stopping_.load() || self->ended_.exchange(true)) return;
  // The stream stopped without being asked: the device went (unplugged, or its driver failed), or for JACK
  // the server shut down or dropped us.
  const bool jack = self->backend_ == "JACK";
  if (self->onEnd_) {
    self->onEnd_(
        jack ? TCaptureEnd::ServerGone : TCaptureEnd::SourceVanished,
        jack ? "the JACK server stopped the input" : "the ALSA input device stopped delivering sound");
  }
}

}  // namespace sonvale
