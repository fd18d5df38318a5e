// The sound output layer over PortAudio: device enumeration, streams, and the emulated looping ring buffer.
#include "audio/soundoutput.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>

#include "engine/documenthost.h"

namespace sonvale {
namespace {

int StreamCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                   PaStreamCallbackFlags flags, void* self) {
  return static_cast<TSoundBuffer*>(self)->Render(static_cast<float*>(output), frames, flags);
}

void Check(PaError error) {
  if (error != paNoError)
    throw ESoundError(std::string("Sound output call failed: ") + Pa_GetErrorText(error));
}

}  // namespace

namespace {

// Initialises the sound library once for the whole process: initialising and terminating it again and again
// leaves ALSA's PulseAudio plug-in with streams that stall after their first burst.
PaError InitialiseOnce() {
  static const PaError result = [] {
    // Probing the sound systems makes ALSA and JACK print about every card and server they do not find; the
    // user gets our own message if nothing works, so their chatter is kept off the terminal while we probe.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
    const PaError error = Pa_Initialize();
    if (saved >= 0) {
      dup2(saved, STDERR_FILENO);
      close(saved);
    }
    if (quiet >= 0) close(quiet);
    return error;
  }();
  return result;
}

}  // namespace

TSoundLibrary::TSoundLibrary() {
  Check(InitialiseOnce());
}

TSoundLibrary::~TSoundLibrary() = default;

void TSoundDevices::Enumerate() {
  TSoundLibrary library;
  items_.clear();
  items_.push_back({-1, "Default output device"});
  const int count = Pa_GetDeviceCount();
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info == nullptr || info->maxOutputChannels <= 0) continue;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    items_.push_back(
        {i, std::string(info->name) + (api != nullptr ? std::string(" (") + api->name + ")" : "")});
  }
}

TSoundDevice::TSoundDevice(int id) : index_(id < 0 ? Pa_GetDefaultOutputDevice() : id) {
  if (index_ == paNoDevice || index_ < 0 || index_ >= Pa_GetDeviceCount() ||
      Pa_GetDeviceInfo(index_) == nullptr || Pa_GetDeviceInfo(index_)->maxOutputChannels <= 0) {
    throw ESoundError("Sound output call failed: there is no such output device");
  }
}

TSoundBuffer::TSoundBuffer(TSoundDevice& device, const TWaveFormatExtensible& format, uint32_t bytes,
                           TDocumentHost& host)
    : host_(host), size_(bytes), channels_(format.Format.nChannels), ring_(bytes, 0) {
  offsets_.reserve(kMaxNotifications + 1);
  PaStreamParameters output{};
  output.device = device.LibraryIndex();
  output.channelCount = channels_;
  output.sampleFormat = paFloat32;
  // The ring already holds 800 ms; the sound system's own buffering only needs to ride out scheduling
  // hiccups, and very short periods make some systems (ALSA's PulseAudio plug-in) stall.
  output.suggestedLatency = 0.1;
  PaStream* stream = nullptr;
  Check(Pa_OpenStream(&stream, nullptr, &output, format.Format.nSamplesPerSec, 1024, paNoFlag,
                      &StreamCallback, this));
  stream_ = stream;
}

TSoundBuffer::~TSoundBuffer() {
  EndNotifications();
  if (stream_ != nullptr) {
    Pa_AbortStream(static_cast<PaStream*>(stream_));
    Pa_CloseStream(static_cast<PaStream*>(stream_));
  }
}

void TSoundBuffer::SetVolume(int32_t volume) {
  volume = std::max(-10000, std::min(volume, 0));
  gain_.store(volume <= -10000 ? 0.0f : static_cast<float>(std::pow(10.0, volume / 2000.0)));
}

void TSoundBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t*& p1, uint32_t& len1, uint8_t*& p2,
                        uint32_t& len2) {
  offset %= size_;
  bytes = std::min(bytes, size_);
  p1 = ring_.data() + offset;
  len1 = std::min(bytes, size_ - offset);
  p2 = len1 < bytes ? ring_.data() : nullptr;
  len2 = bytes - len1;
}

void TSoundBuffer::SetPlayCursor(uint32_t offset) {
  base_ = offset % size_;
  played_.store(0, std::memory_order_release);
  written_.store(0, std::memory_order_release);
  end_.store(UINT64_MAX, std::memory_order_release);
  starving_ = false;
}

void TSoundBuffer::Unlock(const uint8_t* p1, uint32_t len1, const uint8_t* p2, uint32_t len2) {
  if (p1 == nullptr || len1 == 0) return;
  if (p2 != nullptr && p2 != ring_.data()) return;  // not a second piece that Lock gave
  const uint64_t written = written_.load(std::memory_order_relaxed);
  if (static_cast<uint64_t>(p1 - ring_.data()) != (base_ + written) % size_) return;
  // Read the cursor now, not when the caller looked at it: it has only moved on since, so the bytes the
  // caller may write all lie within a ring of it.
  const uint64_t limit = played_.load(std::memory_order_acquire) + size_;
  written_.store(std::min<uint64_t>(written + len1 + (p2 != nullptr ? len2 : 0), limit),
                 std::memory_order_release);
}

void TSoundBuffer::PlayBuffer() {
  if (playing_) return;
  Check(Pa_StartStream(static_cast<PaStream*>(stream_)));
  playing_ = true;
}

void TSoundBuffer::StopBuffer() {
  if (!playing_) return;
  playing_ = false;
  // At once, like a device buffer's stop: what the sound system still holds is dropped, not played out.
  Pa_AbortStream(static_cast<PaStream*>(stream_));
  if (stopIndex_ >= 0) {
    pending_.fetch_or(uint64_t{1} << stopIndex_);
    wake_.release();
  }
}

int TSoundBuffer::Render(float* out, unsigned long frames, unsigned long flags) {
  const auto started = std::chrono::steady_clock::now();
  if ((flags & paOutputUnderflow) != 0) underflows_.fetch_add(1, std::memory_order_relaxed);
  const uint32_t frameBytes = static_cast<uint32_t>(channels_) * 4;
  const uint64_t wanted = static_cast<uint64_t>(frames) * frameBytes;
  const float gain = gain_.load(std::memory_order_relaxed);
  const uint64_t played = played_.load(std::memory_order_relaxed);
  const uint64_t written = written_.load(std::memory_order_acquire);
  const uint64_t end = end_.load(std::memory_order_acquire);
  uint64_t ready = written - played;
  // Inside an underrun, wait for a whole period (or the rest of the sound) before playing again, so that a
  // writer catching up in small pieces does not chop the sound into many short stretches.
  if (starving_ && ready < wanted && written < end) ready = 0;
  const uint32_t take = static_cast<uint32_t>(std::min(wanted, ready));
  const uint32_t before = static_cast<uint32_t>((base_ + played) % size_);
  uint32_t cursor = before;
  uint32_t left = take;
  auto* dst = reinterpret_cast<uint8_t*>(out);
  while (left > 0) {
    const uint32_t chunk = std::min(left, size_ - cursor);
    const auto* src = reinterpret_cast<const float*>(ring_.data() + cursor);
    float* to = reinterpret_cast<float*>(dst);
    if (gain == 1.0f) {
      std::memcpy(to, src, chunk);
    } else {
      for (uint32_t i = 0; i < chunk / 4; ++i) to[i] = src[i] * gain;
    }
    dst += chunk;
    left -= chunk;
    cursor = (cursor + chunk) % size_;
  }
  if (take < wanted) {
    std::memset(dst, 0, wanted - take);
    // Past the marked end the silence is the sound's end; before it, the writer is late.
    if (played + take < end && !starving_) underruns_.fetch_add(1, std::memory_order_relaxed);
    starving_ = played + take < end;
  } else {
    starving_ = false;
  }
  played_.store(played + take, std::memory_order_release);
  // Set the events of the offsets the cursor passed: (before, after], across the ring's end.
  const uint64_t travelled = take;
  uint64_t fired = 0;
  const size_t count = offsetCount_.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t o = offsets_[i];
    if (o == kStopPosition) continue;
    const uint64_t distance = (static_cast<uint64_t>(o) + size_ - before) % size_;
    if (distance == 0 ? travelled >= size_ : distance <= travelled) fired |= uint64_t{1} << i;
  }
  if (fired != 0) {
    pending_.fetch_or(fired, std::memory_order_acq_rel);
    wake_.release();
  }
  callbackNs_.fetch_add(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
          .count(),
      std::memory_order_relaxed);
  return paContinue;
}

void TSoundBuffer::SetNotifications(const std::vector<uint32_t>& offsets, TNotify handler) {
  if (offsets.size() + 1 > 64) throw ESoundError("Notification positions exceed maximum of 64");
  EndNotifications();
  offsetCount_.store(0);
  offsets_.assign(offsets.begin(), offsets.end());
  stopIndex_ = -1;
  for (size_t i = 0; i < offsets_.size(); ++i) {
    if (offsets_[i] == kStopPosition) stopIndex_ = static_cast<int>(i);
  }
  delivery_ = std::make_shared<TDelivery>();
  delivery_->handler = std::move(handler);
  pending_.store(0);
  ending_.store(false);
  offsetCount_.store(offsets_.size(), std::memory_order_release);
  thread_ = std::thread([this] { NotificationLoop(); });
}

void TSoundBuffer::EndNotifications() {
  if (!thread_.joinable()) return;
  delivery_->alive.store(false);
  ending_.store(true);
  wake_.release();
  thread_.join();
  offsetCount_.store(0);
}

void TSoundBuffer::NotificationLoop() {
  for (;;) {
    wake_.acquire();
    if (ending_.load()) return;
    const uint64_t fired = pending_.exchange(0, std::memory_order_acq_rel);
    for (int i = 0; i < 64 && !ending_.load(); ++i) {
      if ((fired & (uint64_t{1} << i)) == 0) continue;
      // Handed over synchronously: the next event waits until this handler has returned.
      auto done = std::make_shared<std::promise<void>>();
      std::future<void> returned = done->get_future();
      host_.PostToUi([delivery = delivery_, i, done] {
        if (delivery->alive.load() && delivery->handler) delivery->handler(i);
        done->set_value();
      });
      while (returned.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (ending_.load()) return;  // the user-interface thread is tearing the buffer down
      }
    }
  }
}

}  // namespace sonvale
