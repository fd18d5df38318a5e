// A connection to the PulseAudio server (or PipeWire's server for the same protocol) with its own event
// thread, shared by the capture layer's device list and streams. Every libpulse call on the context and its
// streams is made with the lock held; the library's callbacks run on the event thread, which already holds
// it.
#pragma once

#include <stdexcept>
#include <string>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

namespace sonvale {

// A failed call of the capture layer: "Sound input call failed: " and the library's text, or the layer's own
// check.
class ECaptureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TCaptureConnection {
 public:
  // Connects to the server the environment names (the user's own by default), never starting one. Blocks
  // until the server answers; throws ECaptureError when none does.
  TCaptureConnection();
  ~TCaptureConnection();
  TCaptureConnection(const TCaptureConnection&) = delete;
  TCaptureConnection& operator=(const TCaptureConnection&) = delete;

  // Holds the event thread's lock for a scope. Never taken on the event thread itself (its callbacks already
  // hold it).
  class TLock {
   public:
    explicit TLock(const TCaptureConnection& connection);
    ~TLock();
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  pa_context* Context() const { return context_; }
  // Wakes every Wait: called from the library's callbacks.
  void Signal() const;
  // Waits, with the lock held, for the next Signal.
  void Wait() const;
  // Waits, with the lock held, until `operation` is done, and releases it. Throws ECaptureError when the call
  // could not be made (`operation` is null).
  void Finish(pa_operation* operation) const;
  // Whether the server still answers.
  bool Connected() const;
  // "Sound input call failed: " and the context's last error.
  ECaptureError Error() const;

 private:
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

}  // namespace sonvale
