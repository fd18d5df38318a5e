// A take from one input source of the sound server: interleaved float frames handed to a callback as they
// arrive, with a count of what was lost on the way. The callbacks run on the connection's event thread; the
// rules of TCaptureInput apply.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/captureinput.h"

struct pa_stream;

namespace sonvale {

class TCaptureStream : public TCaptureInput {
 public:
  // Connects and looks up the source by `source` name (empty: the server's default source). A `rate` or
  // `channels` of 0 takes the source's own. Nothing is recorded before Start. Throws ECaptureError when no
  // server answers or there is no such source.
  TCaptureStream(const std::string& source, int rate, int channels, TFramesCallback onFrames,
                 TEndCallback onEnd);
  // Stops the take first.
  ~TCaptureStream() override;
  TCaptureStream(const TCaptureStream&) = delete;
  TCaptureStream& operator=(const TCaptureStream&) = delete;

  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  // The source's name, the default one resolved.
  const std::string& Source() const override { return source_; }
  std::string Backend() const override { return "PulseAudio"; }

  // Starts recording; returns once the server streams. Throws ECaptureError, also when already started.
  void Start() override;
  // Holds the source's flow: nothing arrives, nothing is lost, until Resume.
  void Pause() override;
  void Resume() override;
  // Ends the take; the end callback is not called for it. Frames already delivered stay delivered. Safe to
  // call again, and after the take ended by itself.
  void Stop() override;

  // Whether the take ended by itself (the end callback has run or is running).
  bool Ended() const override { return ended_.load(); }
  // Frames the frames callback took.
  uint64_t FramesDelivered() const override { return delivered_.load(); }
  // Frames the frames callback refused.
  uint64_t FramesRefused() const override { return refused_.load(); }
  // Every loss: each refused call, each gap in the data the server reported, and each overflow it signalled.
  uint64_t Overruns() const override { return overruns_.load(); }

 private:
  static void OnRead(pa_stream* stream, size_t bytes, void* userdata);
  static void OnState(pa_stream* stream, void* userdata);
  static void OnOverflow(pa_stream* stream, void* userdata);
  void Deliver(const void* data, size_t bytes);

  std::unique_ptr<TCaptureConnection> connection_;
  std::string source_;
  int rate_ = 0;
  int channels_ = 0;
  TFramesCallback onFrames_;
  TEndCallback onEnd_;
  pa_stream* stream_ = nullptr;  // while started and not stopped
  bool started_ = false;         // the stream reached its ready state: a failure from then on ends the take
  std::atomic<bool> ended_{false};
  std::atomic<uint64_t> delivered_{0};
  std::atomic<uint64_t> refused_{0};
  std::atomic<uint64_t> overruns_{0};
};

}  // namespace sonvale
