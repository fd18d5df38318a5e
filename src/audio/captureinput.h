// An open input device delivering a take: the interface every capture backend (the sound server, ALSA or
// JACK through PortAudio) implements, and how the recorder finds and opens one.
//
// The frames callback and the end callback run on the backend's own thread (the capture thread), never on
// the caller's. The frames callback must not block, wait for a lock held for long, or do slow work: while it
// runs, the device's queue fills, and what overflows it is lost. It returns whether it took the frames;
// frames it refused count as an overrun and are gone. A call with `frames` null is a gap: `count` frames the
// device had no data for (they stand as silence in a take, marked). Neither callback may throw or call back
// into the input. Every other call is made on one thread of the caller's choice (not the capture thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/captureconnection.h"

namespace sonvale {

// Why a take ended by itself.
enum class TCaptureEnd {
  SourceVanished,  // the device was removed (unplugged, a module unloaded)
  ServerGone,      // the sound server stopped or the connection to it broke
};

class TCaptureInput {
 public:
  // `frames` points to `count` interleaved frames of Channels() floats, valid only during the call; null for
  // a gap of `count` frames.
  using TFramesCallback = std::function<bool(const float* frames, size_t count)>;
  // The reason, and the backend's text for a person's report.
  using TEndCallback = std::function<void(TCaptureEnd reason, const std::string& detail)>;

  virtual ~TCaptureInput() = default;

  virtual int Rate() const = 0;
  virtual int Channels() const = 0;
  // The device's name as ListCaptureDevices gives it, the default one resolved.
  virtual const std::string& Source() const = 0;
  // "PulseAudio", "ALSA" or "JACK": what the take really goes through.
  virtual std::string Backend() const = 0;

  // Starts recording; returns once the device streams. Throws ECaptureError, also when already started.
  virtual void Start() = 0;
  // Holds the device's flow: nothing arrives, nothing is lost, until Resume.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // Ends the take; the end callback is not called for it. Safe to call again, and after the take ended.
  virtual void Stop() = 0;

  // Whether the take ended by itself (the end callback has run or is running).
  virtual bool Ended() const = 0;
  // Frames the frames callback took.
  virtual uint64_t FramesDelivered() const = 0;
  // Frames the frames callback refused.
  virtual uint64_t FramesRefused() const = 0;
  // Every loss: each refused call, each gap, and each overflow the backend signalled.
  virtual uint64_t Overruns() const = 0;
};

// An input device as a person picks it.
struct TCaptureDeviceInfo {
  std::string name;         // what OpenCaptureInput opens
  std::string description;  // what a person reads
  int rate = 0;             // the device's own rate and channels
  int channels = 0;
  bool isDefault = false;
  // A monitor plays back what an output device plays, rather than a microphone or line input.
  bool isMonitor = false;
  std::string backend;  // as TCaptureInput::Backend
};

// The input devices: the sound server's sources when one answers, otherwise PortAudio's ALSA and JACK
// inputs. Talks to the server or the drivers and waits for them, so it may take a while: never on the
// user-interface thread. Throws ECaptureError when neither answers.
std::vector<TCaptureDeviceInfo> ListCaptureDevices();

// Opens `device` (a name from ListCaptureDevices; empty: the default input) at `rate` and `channels` (0: the
// device's own), through the sound server when one answers and through PortAudio otherwise. Nothing is
// recorded before Start. Throws ECaptureError when there is no such device or it can not be opened.
std::unique_ptr<TCaptureInput> OpenCaptureInput(const std::string& device, int rate, int channels,
                                                TCaptureInput::TFramesCallback onFrames,
                                                TCaptureInput::TEndCallback onEnd);

}  // namespace sonvale
