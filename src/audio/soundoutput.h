// The sound output layer over PortAudio: the list of output devices, a device, and looping ring buffers with
// a play cursor, lockable regions, a volume and notifications at byte offsets.
//
// A TSoundBuffer emulates a looping secondary buffer: the PortAudio callback copies from the ring at the play
// cursor and advances it; whenever the cursor passes a notification offset, that offset's event is set.
// Events coalesce like auto-reset events (a slow handler sees one event per offset, not a backlog) and are
// handed to the user-interface thread one at a time through the host, the next only after the previous
// handler returned. The callback never blocks, allocates or takes a lock. Every other call is made on the
// user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "waveformat.h"

namespace sonvale {

class TDocumentHost;

// A failed call of the sound library: "Sound output call failed: " and the library's text, or the layer's own
// check.
class ESoundError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The sound library, initialised on first use and kept for the rest of the process.
class TSoundLibrary {
 public:
  TSoundLibrary();
  ~TSoundLibrary();
  TSoundLibrary(const TSoundLibrary&) = delete;
  TSoundLibrary& operator=(const TSoundLibrary&) = delete;
};

struct TSoundDeviceInfo {
  int id;  // -1: the system's default output
  std::string description;
};

// Every output device, the system default first.
class TSoundDevices {
 public:
  void Enumerate();
  const std::vector<TSoundDeviceInfo>& Items() const { return items_; }

 private:
  std::vector<TSoundDeviceInfo> items_;
};

class TSoundBuffer;

class TSoundDevice {
 public:
  // Opens the device with this identifier (-1 for the default). Throws ESoundError when there is none.
  explicit TSoundDevice(int id);
  int LibraryIndex() const { return index_; }

 private:
  TSoundLibrary library_;
  int index_;
};

class TSoundBuffer {
 public:
  static constexpr uint32_t kStopPosition = 0xFFFFFFFF;
  static constexpr size_t kMaxNotifications = 63;
  using TNotify = std::function<void(int index)>;

  // A ring of `bytes` bytes of float frames in `format` on `device`. Throws ESoundError.
  TSoundBuffer(TSoundDevice& device, const TWaveFormatExtensible& format, uint32_t bytes,
               TDocumentHost& host);
  ~TSoundBuffer();
  TSoundBuffer(const TSoundBuffer&) = delete;
  TSoundBuffer& operator=(const TSoundBuffer&) = delete;

  uint32_t GetPlayCursor() const { return cursor_.load(std::memory_order_acquire); }
  void SetPlayCursor(uint32_t offset) { cursor_.store(offset % size_, std::memory_order_release); }
  // Hundredths of a decibel, -10000 (silent) to 0 (full level).
  void SetVolume(int32_t volume);
  // The ring's bytes [offset, offset + bytes), in at most two pieces across its end.
  void Lock(uint32_t offset, uint32_t bytes, uint8_t*& p1, uint32_t& len1, uint8_t*& p2, uint32_t& len2);
  void Unlock() {}
  void PlayBuffer();
  void StopBuffer();
  bool Playing() const { return playing_; }
  // Events at these byte offsets (kStopPosition: when the buffer stops); replaces the previous ones. At most
  // 63, else ESoundError "Notification positions exceed maximum of 64".
  void SetNotifications(const std::vector<uint32_t>& offsets, TNotify handler);

  // How long the callback has spent working, and how often the device ran short of data.
  int64_t CallbackNanoseconds() const { return callbackNs_.load(); }
  int64_t Underflows() const { return underflows_.load(); }

  // The device's callback: fills `out` from the ring. Never blocks, allocates or takes a lock.
  int Render(float* out, unsigned long frames, unsigned long flags);

 private:
  void EndNotifications();
  void NotificationLoop();

  TDocumentHost& host_;
  uint32_t size_;
  int channels_;
  std::vector<uint8_t> ring_;
  void* stream_ = nullptr;
  std::atomic<uint32_t> cursor_{0};
  std::atomic<float> gain_{1.0f};
  bool playing_ = false;

  // notifications
  std::vector<uint32_t> offsets_;
  std::atomic<size_t> offsetCount_{0};
  int stopIndex_ = -1;
  // Shared with the handlers queued on the user-interface thread, which may run after the buffer is gone.
  struct TDelivery {
    std::atomic<bool> alive{true};
    TNotify handler;
  };
  std::shared_ptr<TDelivery> delivery_;
  std::atomic<uint64_t> pending_{0};
  std::counting_semaphore<1 << 20> wake_{0};
  std::atomic<bool> ending_{false};
  std::thread thread_;

  std::atomic<int64_t> callbackNs_{0};
  std::atomic<int64_t> underflows_{0};
};

}  // namespace sonvale
