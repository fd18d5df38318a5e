// The sound output layer over PortAudio: the list of output devices, a device, and looping ring buffers with
// a play cursor, lockable regions, a volume and notifications at byte offsets.
//
// A TSoundBuffer emulates a looping secondary buffer with one difference: it never plays a byte twice. It
// knows how far the ring has been written ahead of the play cursor; the PortAudio callback copies from the
// ring at the cursor and advances it only over written bytes. When it reaches bytes not yet written it
// outputs silence instead and holds the cursor there until they are written, then goes on: a late refill
// delays the sound, it never repeats, drops or reorders it, and the cursor only counts what was played.
// Each such stretch of inserted silence is one underrun. Whenever the cursor passes a notification offset,
// that offset's event is set. Events coalesce like auto-reset events (a slow handler sees one event per
// offset, not a backlog) and are handed to the user-interface thread one at a time through the host, the
// next only after the previous handler returned. The callback never blocks, allocates or takes a lock; it
// shares only atomics with the other calls. Every other call is made on the user-interface thread.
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

#include "dsp/waveformat.h"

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

  // The play cursor's byte offset in the ring.
  uint32_t GetPlayCursor() const {
    return static_cast<uint32_t>((base_ + played_.load(std::memory_order_acquire)) % size_);
  }
  // Bytes played since the last SetPlayCursor: grows only as the device takes written bytes, never during
  // the silence of an underrun.
  uint64_t PlayedBytes() const { return played_.load(std::memory_order_acquire); }
  // Moves the play cursor to `offset` and empties the ring: nothing plays until the bytes from there on are
  // written. Only while the buffer is stopped.
  void SetPlayCursor(uint32_t offset);
  // Hundredths of a decibel, -10000 (silent) to 0 (full level).
  void SetVolume(int32_t volume);
  // The ring's bytes [offset, offset + bytes), in at most two pieces across its end. Write only bytes
  // already played: those between the written stretch's end and the play cursor a ring further on.
  void Lock(uint32_t offset, uint32_t bytes, uint8_t*& p1, uint32_t& len1, uint8_t*& p2, uint32_t& len2);
  // Hands back the pieces Lock gave, as written. Pieces that continue the written stretch make it longer
  // (up to a whole ring ahead of the play cursor) and may play; rewriting bytes not yet played changes what
  // plays without lengthening it, and a piece that leaves a gap after the stretch counts as not written.
  void Unlock(const uint8_t* p1, uint32_t len1, const uint8_t* p2, uint32_t len2);
  // Everything written so far ends the sound: running out of written bytes from there on is the end of
  // playback, not an underrun. The first call after SetPlayCursor counts; later calls change nothing.
  void MarkEnd() {
    if (end_.load(std::memory_order_relaxed) == UINT64_MAX)
      end_.store(written_.load(std::memory_order_relaxed), std::memory_order_release);
  }
  void PlayBuffer();
  void StopBuffer();
  bool Playing() const { return playing_; }
  // Events at these byte offsets (kStopPosition: when the buffer stops); replaces the previous ones. At most
  // 63, else ESoundError "Notification positions exceed maximum of 64".
  void SetNotifications(const std::vector<uint32_t>& offsets, TNotify handler);

  // How long the callback has spent working, and how often the sound system reported that the device ran
  // short of data (its own underflows, not the ring's).
  int64_t CallbackNanoseconds() const { return callbackNs_.load(); }
  int64_t Underflows() const { return underflows_.load(); }
  // Underruns of the ring since the buffer was made: each stretch of silence the callback inserted because
  // the bytes to play had not been written yet (one per stretch, however many callbacks it lasted).
  int64_t Underruns() const { return underruns_.load(); }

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
  // The cursor and the written stretch's end count bytes from `base_`, the offset SetPlayCursor gave, so that
  // a whole ring written ahead differs from nothing written. Only the callback stores `played_`, only the
  // user-interface thread `written_` and `end_`.
  uint32_t base_ = 0;
  std::atomic<uint64_t> played_{0};
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> end_{UINT64_MAX};
  // Whether the callback is inside an underrun: the callback's own state, carried across its calls.
  bool starving_ = false;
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
  std::atomic<int64_t> underruns_{0};
};

}  // namespace sonvale
