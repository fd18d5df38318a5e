// A take from an ALSA or JACK input through PortAudio's callback API: what records when no sound server
// answers. The callbacks run on PortAudio's stream thread; the rules of TCaptureInput apply.
//
// PortAudio learns the devices once, when the sound library is first used in the process (it is never
// restarted: see soundoutput.cpp), so a device plugged in later is not seen until the program starts again.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/captureinput.h"

struct PaStreamCallbackTimeInfo;

namespace sonvale {

// PortAudio's ALSA and JACK inputs, named "ALSA:<device>" or "JACK:<device>" so that a name opens the same
// device in TPortAudioCapture. A device's own channel count is at most 2 here: ALSA's plug-in devices
// offer dozens. Throws ECaptureError when the sound library does not start.
std::vector<TCaptureDeviceInfo> ListPortAudioInputs();

// Whether `name` has the form of a name ListPortAudioInputs gives.
bool IsPortAudioInputName(const std::string& name);

class TPortAudioCapture : public TCaptureInput {
 public:
  // Opens `device` (a name from ListPortAudioInputs; empty: the default input) at `rate` and `channels` (0:
  // the device's own) as 32-bit float frames. Nothing is recorded before Start. Throws ECaptureError when
  // there is no such device, or it refuses the rate or the channel count: "Sound input call failed: " and
  // PortAudio's text.
  TPortAudioCapture(const std::string& device, int rate, int channels, TFramesCallback onFrames,
                    TEndCallback onEnd);
  // Stops the take and closes the device.
  ~TPortAudioCapture() override;
  TPortAudioCapture(const TPortAudioCapture&) = delete;
  TPortAudioCapture& operator=(const TPortAudioCapture&) = delete;

  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  const std::string& Source() const override { return source_; }
  std::string Backend() const override { return backend_; }

  void Start() override;
  // Stops the device's stream; Resume starts it again. Throws ECaptureError when the device does not start
  // again (it went away while paused).
  void Pause() override;
  void Resume() override;
  // Stops the take and closes the device; a stopped capture does not start again.
  void Stop() override;

  bool Ended() const override { return ended_.load(); }
  uint64_t FramesDelivered() const override { return delivered_.load(); }
  uint64_t FramesRefused() const override { return refused_.load(); }
  // Each refused call, each gap, and each overflow of the device's buffer that PortAudio flagged.
  uint64_t Overruns() const override { return overruns_.load(); }

 private:
  static int OnStream(const void* input, void* output, unsigned long frames,
                      const PaStreamCallbackTimeInfo* timeInfo, unsigned long statusFlags,
                      void* userdata) noexcept;
  static void OnFinished(void* userdata) noexcept;
  void Deliver(const float* frames, unsigned long count, unsigned long statusFlags);

  std::string source_;
  std::string backend_;
  int rate_ = 0;
  int channels_ = 0;
  TFramesCallback onFrames_;
  TEndCallback onEnd_;
  void* stream_ = nullptr;  // open from construction until Stop
  bool started_ = false;
  bool paused_ = false;
  // Set while the stream stops at our own request, so that its end is not taken for the device's going.
  std::atomic<bool> stopping_{false};
  std::atomic<bool> ended_{false};
  std::atomic<uint64_t> delivered_{0};
  std::atomic<uint64_t> refused_{0};
  std::atomic<uint64_t> overruns_{0};
};

}  // namespace sonvale
