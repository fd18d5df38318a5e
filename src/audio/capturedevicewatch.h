// Follows the sound server's input sources, so that a list of inputs shown to a person can be made again when
// it goes stale: a source appeared or went, the default input changed, or the server itself went away.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "audio/captureconnection.h"

namespace sonvale {

class TCaptureDeviceWatch {
 public:
  // Called on the watch's own event thread, never on the thread that made the watch. It must return
  // quickly and must not destroy the watch: hand the news to your own thread and list the inputs again
  // there (ListCaptureDevices waits for the server, so never on the user-interface thread). Changes that come
  // together may bring one call or several.
  using TChanged = std::function<void()>;

  // Connects to the sound server and subscribes to its sources. Without a server it watches nothing and
  // never calls back; it does not throw.
  explicit TCaptureDeviceWatch(TChanged onChanged);
  // Returns once no call is running or will come.
  ~TCaptureDeviceWatch();
  TCaptureDeviceWatch(const TCaptureDeviceWatch&) = delete;
  TCaptureDeviceWatch& operator=(const TCaptureDeviceWatch&) = delete;

  // Whether it follows a server: false without one, and once the server it followed went away (after the
  // call that tells of it). A new watch follows a server that came back.
  bool Watching() const { return watching_.load(); }

 private:
  struct TEvents;  // the library's callbacks
  // Tells of a change, on the event thread; the last call when the server went away.
  void Changed(bool serverGone);

  TChanged onChanged_;
  std::unique_ptr<TCaptureConnection> connection_;
  std::string defaultSource_;  // only touched on the event thread once watching
  std::atomic<bool> watching_{false};
};

}  // namespace sonvale
