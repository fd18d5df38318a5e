/*
 * Builds TCaptureConnection on libpulse's threaded event loop. It connects, blocks until the
 * server is ready, and tears the loop and context down in the reverse order of their creation. The
 * state callback only signals, so both the constructor and Finish wait on the loop's condition and
 * read the state again themselves. Each failure path frees exactly what was created before it.
 */
#include "audio/captureconnection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/operation.h>
#include <pulse/thread-mainloop.h>

namespace sonvale {

namespace {

// Runs on the event thread with the lock already held. It only wakes the waiting thread, which
// then reads the context's state itself.
void OnContextState(pa_context*, void* userdata) {
  static_cast<TCaptureConnection*>(userdata)->Signal();
}

}  // namespace

TCaptureConnection::TCaptureConnection() {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) throw ECaptureError("Sound input call failed: no event loop");
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Sonvale Audio Editor");
  if (context_ == nullptr) {
    pa_threaded_mainloop_free(loop_);
    throw ECaptureError("Sound input call failed: no connection context");
  }
  pa_context_set_state_callback(context_, &OnContextState, this);
  // The loop is started before connecting, so the state callback can run while the constructor
  // waits below.
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
    throw ECaptureError("Sound input call failed: the event thread does not start");
  }
  pa_threaded_mainloop_lock(loop_);
  // With PA_CONTEXT_NOAUTOSPAWN, a missing server makes the connection fail instead of being
  // started. A connect call that fails at once skips the wait loop and goes straight to cleanup.
  bool ready = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
  while (ready) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) break;
    // Failed or terminated states end the wait with an error. Any other good state waits for the
    // next state change.
    if (!PA_CONTEXT_IS_GOOD(state))
      ready = false;
    else
      pa_threaded_mainloop_wait(loop_);
  }
  if (!ready) {
    // The error text is read while the context still exists.
    const std::string text = pa_strerror(pa_context_errno(context_));
    // The loop's stop call must not be made with its lock held, so the lock is released first.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
    throw ECaptureError("Sound input call failed: no sound server answers (" + text + ")");
  }
  pa_threaded_mainloop_unlock(loop_);
}

TCaptureConnection::~TCaptureConnection() {
  pa_threaded_mainloop_lock(loop_);
  // The callback is cleared first so that no later state change signals an object being destroyed.
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_context_unref(context_);
  pa_threaded_mainloop_free(loop_);
}

TCaptureConnection::TLock::TLock(const TCaptureConnection& connection) : loop_(connection.loop_) {
  pa_threaded_mainloop_lock(loop_);
}

TCaptureConnection::TLock::~TLock() {
  pa_threaded_mainloop_unlock(loop_);
}

void TCaptureConnection::Signal() const {
  pa_threaded_mainloop_signal(loop_, 0);
}

void TCaptureConnection::Wait() const {
  pa_threaded_mainloop_wait(loop_);
}

void TCaptureConnection::Finish(pa_operation* operation) const {
  // Wait returns on any signal, so the operation's state is checked again after each wake-up.
  if (operation == nullptr) throw Error();
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) Wait();
  pa_operation_unref(operation);
}

bool TCaptureConnection::Connected() const {
  return pa_context_get_state(context_) == PA_CONTEXT_READY;
}

ECaptureError TCaptureConnection::Error() const {
  return ECaptureError(std::string("Sound input call failed: ") + pa_strerror(pa_context_errno(context_)));
}

}  // namespace sonvale
