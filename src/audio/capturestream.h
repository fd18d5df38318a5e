// A take from one input source of the sound server: interleaved float frames handed to a callback as they
// arrive, with a count of what was lost on the way.
//
// The frames callback and the end callback run on the connection's event thread (the capture thread), never
// on the caller's. The frames callback must not block, wait for a lock held for long, or do slow work: while
// it runs, the server's queue fills, and what overflows it is lost. It returns whether it took the frames;
// frames it refused count as an overrun and are gone. Neither callback may throw or call back into the
// stream. Every other call is made on one thread of the caller's choice (not the capture thread).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/captureconnection.h"

struct pa_stream;

namespace sonvale {

// Why a take ended by itself.
enum class TCaptureEnd {
  SourceVanished,  // the source was removed (a device unplugged, a module unloaded)
  ServerGone,      // the sound server stopped or the connection to it broke
};

class TCaptureStream {
 public:
  // `frames` points to `count` interleaved frames of Channels() floats; valid only during the call.
  using TFramesCallback = std::function<bool(const float* frames, size_t count)>;
  // The reason, and the server's text for a person's report.
  using TEndCallback = std::function<void(TCaptureEnd reason, const std::string& detail)>;

  // Connects and looks up the source by `source` name (empty: the server's default source). A `rate` or
  // `channels` of 0 takes the source's own. Nothing is recorded before Start. Throws ECaptureError when no
  // server answers or there is no such source.
  TCaptureStream(const std::string& source, int rate, int channels, TFramesCallback onFrames,
                 TEndCallback onEnd);
  // Stops the take first.
  ~TCaptureStream();
  TCaptureStream(const TCaptureStream&) = delete;
  TCaptureStream& operator=(const TCaptureStream&) = delete;

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // The source's name, the default one resolved.
  const std::string& Source() const { return source_; }

  // Starts recording; returns once the server streams. Throws ECaptureError, also when already started.
  void Start();
  // Holds the source's flow: nothing arrives, nothing is lost, until Resume.
  void Pause();
  void Resume();
  // Ends the take; the end callback is not called for it. Frames already delivered stay delivered. Safe to
  // call again, and after the take ended by itself.
  void Stop();

  // Whether the take ended by itself (the end callback has run or is running).
  bool Ended() const { return ended_.load(); }
  // Frames the frames callback took.
  uint64_t FramesDelivered() const { return delivered_.load(); }
  // Frames the frames callback refused.
  uint64_t FramesRefused() const { return refused_.load(); }
  // Every loss: each refused call, each gap in the data the server reported, and each overflow it signalled.
  uint64_t Overruns() const { return overruns_.load(); }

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
