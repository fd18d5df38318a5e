/*
 * Opens a capture input and measures peak levels from every delivery, whether or not a take runs.
 * While a take runs, the capture thread also forwards frames to a TTakeWriter through a raw
 * pointer. Three mutexes split the shared state: feedMutex_ guards that pointer and the pause
 * flag, levelMutex_ guards the meter, and endMutex_ guards the end message. StartTake must come
 * first; Pause, Resume and StopTake act on the take it made.
 */
#include "audio/recorder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sonvale {

namespace {

// The level from which an input counts as clipping: the highest sample a 16-bit device delivers, so that a
// converter at its limit shows as clipped whatever its resolution.
constexpr float kClipLevel = 32767.0f / 32768.0f;

}  // namespace

TRecorder::TRecorder(const TRecorderSettings& settings) {
  // Rates may be 0 (the device's own); both channel counts must be 0, 1 or 2.
  if (settings.deviceRate < 0 || settings.takeRate < 0 || settings.channels < 0 || settings.channels > 2 ||
      settings.takeChannels < 0 || settings.takeChannels > 2)
    throw ECaptureError("Sound input call failed: the rate or the channel count is not supported");
  input_ = OpenCaptureInput(
      settings.device, settings.deviceRate, settings.channels,
      [this](const float* frames, size_t count) { return OnFrames(frames, count); },
      [this](TCaptureEnd reason, const std::string& detail) { OnEnd(reason, detail); });
  // A device of more channels than a document holds is opened as stereo: the server mixes it down.
  if (input_->Channels() > 2) {
    // Assigning the new input destroys the first one, which was never started.
    input_ = OpenCaptureInput(
        settings.device, settings.deviceRate, 2,
        [this](const float* frames, size_t count) { return OnFrames(frames, count); },
        [this](TCaptureEnd reason, const std::string& detail) { OnEnd(reason, detail); });
  }
  // Set before Start: OnFrames reads the channel count without the lock, so it must not change
  // once frames flow.
  levels_.channels = input_->Channels();
  // For example, takeRate 0 on a device opened at 48000 gives a 48000 take, so no conversion is
  // needed.
  takeRate_ = settings.takeRate > 0 ? settings.takeRate : input_->Rate();
  takeChannels_ = settings.takeChannels > 0 ? settings.takeChannels : input_->Channels();
  input_->Start();
}

TRecorder::~TRecorder() {
  input_->Stop();
  if (take_) take_->Finish();
}

int TRecorder::DeviceRate() const {
  return input_->Rate();
}

int TRecorder::DeviceChannels() const {
  return input_->Channels();
}

const std::string& TRecorder::DeviceName() const {
  return input_->Source();
}

std::string TRecorder::Backend() const {
  return input_->Backend();
}

TInputLevels TRecorder::TakeLevels() {
  std::lock_guard lock(levelMutex_);
  TInputLevels levels = levels_;
  // The reset keeps the channel count, because OnFrames still strides frames by it.
  levels_ = TInputLevels{};
  levels_.channels = levels.channels;
  return levels;
}

void TRecorder::StartTake() {
  if (take_) throw std::logic_error("a take is already running");
  auto take = std::make_shared<TTakeWriter>(input_->Rate(), input_->Channels(), takeRate_, takeChannels_);
  {
    std::lock_guard lock(feedMutex_);
    // feed_ borrows from take_. StopTake clears it under the same lock before releasing the take,
    // so a delivery never reaches a finished writer.
    feed_ = take.get();
    feedPaused_ = false;
  }
  take_ = std::move(take);
  state_ = TRecorderState::Recording;
}

void TRecorder::Pause() {
  if (state_ != TRecorderState::Recording) return;
  std::lock_guard lock(feedMutex_);
  feedPaused_ = true;
  state_ = TRecorderState::Paused;
}

void TRecorder::Resume() {
  if (state_ != TRecorderState::Paused) return;
  std::lock_guard lock(feedMutex_);
  feedPaused_ = false;
  state_ = TRecorderState::Recording;
}

std::shared_ptr<TTakeWriter> TRecorder::StopTake() {
  {
    std::lock_guard lock(feedMutex_);
    feed_ = nullptr;
  }
  // Without a take this still returns to Monitoring and hands back null.
  state_ = TRecorderState::Monitoring;
  std::shared_ptr<TTakeWriter> take = std::move(take_);
  take_.reset();
  if (take) take->Finish();
  return take;
}

std::string TRecorder::EndMessage() const {
  std::lock_guard lock(endMutex_);
  return endMessage_;
}

uint64_t TRecorder::Overruns() const {
  // Adds the take writer's losses from a full queue to the device's own overruns.
  return input_->Overruns() + (take_ ? static_cast<uint64_t>(take_->Losses()) : 0);
}

// ---------------------------------------------------------------- the capture thread

bool TRecorder::OnFrames(const float* frames, size_t count) {
  // A null pointer marks a gap of count frames; it counts toward the take but not toward the
  // meter.
  if (frames != nullptr) {
    const int channels = levels_.channels;
    float peak[2] = {0.0f, 0.0f};
    for (size_t i = 0; i < count; ++i) {
      for (int c = 0; c < channels; ++c)
        peak[c] = std::max(peak[c], std::fabs(frames[i * static_cast<size_t>(channels) + static_cast<size_t>(c)]));
    }
    std::lock_guard lock(levelMutex_);
    for (int c = 0; c < channels && c < 2; ++c) {
      levels_.peak[c] = std::max(levels_.peak[c], peak[c]);
      // A sample of -1.0 gives 1.0, which is at or above kClipLevel, so that channel is marked
      // clipped.
      if (peak[c] >= kClipLevel) levels_.clipped[c] = true;
    }
    levels_.fresh = true;
  }
  std::lock_guard lock(feedMutex_);
  // With no take, or while paused, frames are still accepted so the device keeps running.
  if (feed_ == nullptr || feedPaused_) return true;
  if (frames == nullptr) {
    feed_->PushGap(static_cast<int64_t>(count));
    return true;
  }
  // A full queue is the take writer's to count and fill with silence; the device delivered, so it is taken.
  feed_->Push(frames, static_cast<int64_t>(count));
  return true;
}

void TRecorder::OnEnd(TCaptureEnd reason, const std::string& detail) {
  {
    std::lock_guard lock(endMutex_);
    endMessage_ = reason == TCaptureEnd::SourceVanished
                      ? "The input device " + input_->Source() + " is gone (" + detail + ")."
                      : "The sound server stopped or can no longer be reached (" + detail + ").";
  }
  // Set after the message is stored, so a caller that sees DeviceEnded finds the message ready.
  ended_.store(true);
}

}  // namespace sonvale
