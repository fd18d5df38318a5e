/*
 * Records from one sound-server source through its own TCaptureConnection. The constructor
 * resolves the source by name under the connection's lock and fixes the rate and channel count.
 * Start then creates a record stream, connects it and waits on the connection until the stream is
 * ready. From then on, the read, overflow and state callbacks run on the connection's event
 * thread: they hand frames to the caller, count losses and report an end once. Pause and Resume
 * cork the stream, and Stop detaches every callback before releasing the stream, so none reaches
 * this object afterwards.
 */
#include "audio/capturestream.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>

namespace sonvale {

namespace {

// Filled in by OnSourceInfo on the event thread; `connection` is what it signals so the waiting
// caller wakes.
struct TSourceLookup {
  const TCaptureConnection* connection;
  bool found = false;
  std::string name;
  int rate = 0;
  int channels = 0;
};

// Signals on every call, including the closing call with `eol` set, so a waiter wakes even when no
// entry matched and `found` stays false.
void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* lookup = static_cast<TSourceLookup*>(userdata);
  if (eol == 0 && info != nullptr) {
    lookup->found = true;
    lookup->name = info->name;
    lookup->rate = static_cast<int>(info->sample_spec.rate);
    lookup->channels = info->sample_spec.channels;
  }
  lookup->connection->Signal();
}

// Completion of a cork request; it only wakes the thread waiting on the connection.
void OnDone(pa_stream*, int, void* userdata) {
  static_cast<TCaptureConnection*>(userdata)->Signal();
}

// How much the server gathers before it sends: short, so that a level meter fed from the frames keeps up.
constexpr pa_usec_t kFragment = 20000;

}  // namespace

TCaptureStream::TCaptureStream(const std::string& source, int rate, int channels, TFramesCallback onFrames,
                               TEndCallback onEnd)
    : connection_(std::make_unique<TCaptureConnection>()),
      onFrames_(std::move(onFrames)),
      onEnd_(std::move(onEnd)) {
  TSourceLookup lookup{connection_.get(), false, {}, 0, 0};
  {
    TCaptureConnection::TLock lock(*connection_);
    // An empty name asks for the server's default source; `lookup.name` then holds the real source
    // name, which is stored in `source_`.
    connection_->Finish(pa_context_get_source_info_by_name(
        connection_->Context(), source.empty() ? "@DEFAULT_SOURCE@" : source.c_str(), &OnSourceInfo,
        &lookup));
  }
  if (!lookup.found) throw ECaptureError("Sound input call failed: there is no such input source");
  source_ = lookup.name;
  // For example, `rate` 0 and `channels` 0 on a 48000 Hz stereo source give 48000 and 2.
  rate_ = rate > 0 ? rate : lookup.rate;
  channels_ = channels > 0 ? channels : lookup.channels;
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate_),
                            static_cast<uint8_t>(channels_)};
  // The check uses the int `channels_`, not the narrowed byte: 300 channels becomes 44 once cast,
  // but still fails against PA_CHANNELS_MAX.
  if (rate_ <= 0 || channels_ <= 0 || channels_ > static_cast<int>(PA_CHANNELS_MAX) ||
      !pa_sample_spec_valid(&format))
    throw ECaptureError("Sound input call failed: the rate or the channel count is not supported");
}

TCaptureStream::~TCaptureStream() {
  Stop();
}

void TCaptureStream::Start() {
  TCaptureConnection::TLock lock(*connection_);
  // A take that ended by itself can not start again; a new object is needed.
  if (stream_ != nullptr || started_ || ended_)
    throw ECaptureError("Sound input call failed: already started");
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate_),
                            static_cast<uint8_t>(channels_)};
  pa_channel_map map;
  pa_channel_map_init_extend(&map, static_cast<unsigned>(channels_), PA_CHANNEL_MAP_DEFAULT);
  stream_ = pa_stream_new(connection_->Context(), "Recording", &format, &map);
  if (stream_ == nullptr) throw connection_->Error();
  pa_stream_set_state_callback(stream_, &OnState, this);
  pa_stream_set_read_callback(stream_, &OnRead, this);
  pa_stream_set_overflow_callback(stream_, &OnOverflow, this);
  pa_buffer_attr attributes{};
  // The -1 fields let the server choose. `fragsize` is 20 ms in bytes: at 48000 Hz stereo float
  // that is 48000 × 0.02 × 2 × 4 = 7680.
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.tlength = static_cast<uint32_t>(-1);
  attributes.prebuf = static_cast<uint32_t>(-1);
  attributes.minreq = static_cast<uint32_t>(-1);
  attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFragment, &format));
  // A take stays on its source: when the source goes, the take ends instead of moving to another microphone.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
  bool ready = pa_stream_connect_record(stream_, source_.c_str(), &attributes, flags) >= 0;
  // OnState signals the connection on each state change, so each Wait returns to look at the new
  // state.
  while (ready) {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    if (state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(state))
      ready = false;
    else
      connection_->Wait();
  }
  if (!ready) {
    // The error is read before the stream is released. The callbacks are cleared so no late one
    // reaches this object.
    const ECaptureError error = connection_->Error();
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    throw error;
  }
  // `started_` is set only once the stream is ready. A failure while connecting is therefore
  // thrown here and never reported through `onEnd_`.
  started_ = true;
}

void TCaptureStream::Pause() {
  TCaptureConnection::TLock lock(*connection_);
  // Does nothing before Start, after Stop, or once the stream has failed.
  if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  connection_->Finish(pa_stream_cork(stream_, 1, &OnDone, connection_.get()));
}

void TCaptureStream::Resume() {
  TCaptureConnection::TLock lock(*connection_);
  if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  connection_->Finish(pa_stream_cork(stream_, 0, &OnDone, connection_.get()));
}

void TCaptureStream::Stop() {
  TCaptureConnection::TLock lock(*connection_);
  if (stream_ == nullptr) return;
  started_ = false;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_read_callback(stream_, nullptr, nullptr);
  pa_stream_set_overflow_callback(stream_, nullptr, nullptr);
  // Only a stream in a good state is disconnected; a failed one is just released.
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void TCaptureStream::OnRead(pa_stream* stream, size_t, void* userdata) {
  auto* self = static_cast<TCaptureStream*>(userdata);
  // Drains every readable fragment, peeking and dropping each one in turn.
  while (pa_stream_readable_size(stream) > 0) {
    const void* data = nullptr;
    size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
    if (data == nullptr) {
      // A hole: the server had nothing for this stretch. The take keeps its length with silence there.
      self->overruns_.fetch_add(1);
      // Frames are bytes / (4 × channels): 7680 bytes of stereo give 960 frames.
      const size_t count = bytes / (sizeof(float) * static_cast<size_t>(self->channels_));
      if (count > 0) self->onFrames_(nullptr, count);
    } else {
      self->Deliver(data, bytes);
    }
    pa_stream_drop(stream);
  }
}

void TCaptureStream::Deliver(const void* data, size_t bytes) {
  const size_t count = bytes / (sizeof(float) * static_cast<size_t>(channels_));
  // A remainder smaller than one frame is not delivered.
  if (count == 0) return;
  if (onFrames_(static_cast<const float*>(data), count)) {
    delivered_.fetch_add(count);
  } else {
    refused_.fetch_add(count);
    overruns_.fetch_add(1);
  }
}

void TCaptureStream::OnOverflow(pa_stream*, void* userdata) {
  static_cast<TCaptureStream*>(userdata)->overruns_.fetch_add(1);
}

void TCaptureStream::OnState(pa_stream* stream, void* userdata) {
  auto* self = static_cast<TCaptureStream*>(userdata);
  self->connection_->Signal();
  const pa_stream_state_t state = pa_stream_get_state(stream);
  // Reports only a failure after the stream became ready. The exchange lets just the first failing
  // state call `onEnd_`.
  if (!self->started_ || PA_STREAM_IS_GOOD(state) || self->ended_.exchange(true)) return;
  // The context fails before its streams do when the server goes; a stream alone fails when its source goes.
  const bool serverGone = !self->connection_->Connected();
  const std::string detail = pa_strerror(pa_context_errno(self->connection_->Context()));
  if (self->onEnd_) self->onEnd_(serverGone ? TCaptureEnd::ServerGone : TCaptureEnd::SourceVanished, detail);
}

}  // namespace sonvale
