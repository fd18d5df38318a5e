// TPlayer: plays a range of a document through a looping sound buffer refilled block by block.
#include "audio/player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/decibels.h"
#include "engine/wavfile.h"

namespace sonvale {
namespace {

// The buffer's notifications, in the order Play sets them: one after each of the first blocks of the ring
// (indices 0 to 14), one at the ring's last byte, and the one the buffer gives when it stops.
constexpr uint32_t kBlockNotifications = 15;
constexpr int kStopNotification = kBlockNotifications + 1;

}  // namespace

int32_t VolumeFromBar(int position) {
  position = std::max(1, std::min(position, 10000));
  return static_cast<int32_t>(std::nearbyint(std::log(static_cast<double>(position)) * 1085.73)) - 10000;
}

TPlayer::TPlayer(int device, TDocumentHost& host)
    : host_(host), device_(std::make_unique<TSoundDevice>(device)) {
  if (OnStatus) OnStatus(false);
}

TPlayer::~TPlayer() {
  Halt(THaltMode::ReleaseBuffer);
}

void TPlayer::Reopen(int device) {
  Halt(THaltMode::ReleaseBuffer);
  device_.reset();
  device_ = std::make_unique<TSoundDevice>(device);
}

void TPlayer::SetVolume(int32_t volume) {
  volume_ = volume;
  if (buffer_) buffer_->SetVolume(volume);
}

void TPlayer::Prepare(Twavefile& document, const TWaveFormatEx& format, int64_t start, int64_t count,
                      bool loop) {
  Stop();
  paused_ = false;
  document_ = &document;
  document.SetPlayRange(count, start);
  format_ = format;
  loop_ = loop;
  totalBytes_ = count * 4 * format.nChannels;
  prepared_ = true;
  levels_[0] = levels_[1] = 0;
  clipped_[0] = clipped_[1] = false;
  const uint32_t align = format.nBlockAlign;
  blockSize_ = align * format.nSamplesPerSec / 20;
  if (blockSize_ % align != 0) blockSize_ += align - blockSize_ % align;
  ringSize_ = 16 * blockSize_;
  mirror_.assign(ringSize_, 0);
  scratch_.assign(ringSize_, 0);
  TWaveFormatExtensible extensible;
  Twavefile::MakeFloatWaveFormat(format.nSamplesPerSec, format.nChannels, format.wBitsPerSample, extensible);
  buffer_ = std::make_unique<TSoundBuffer>(*device_, extensible, ringSize_, host_);
  buffer_->SetVolume(volume_);
  underrunsBefore_ = 0;
  Prime();
}

void TPlayer::Prime() {
  document_->RewindPlay();
  bytesRead_ = 0;
  sourceExhausted_ = false;
  finished_ = false;
  buffer_->SetPlayCursor(0);
  writtenBytes_ = 0;
  lastPlayed_ = 0;
  playedBytes_ = 0;
  Refill();
  primed_ = true;
}

void TPlayer::Play() {
  if (playing_) Halt(THaltMode::Rewind);
  if (document_ != nullptr) document_->PlaybackFinished = false;
  if (prepared_ && buffer_) {
    std::vector<uint32_t> offsets;
    for (uint32_t k = 1; k <= kBlockNotifications; ++k) offsets.push_back(blockSize_ * k);
    offsets.push_back(ringSize_ - 1);
    offsets.push_back(TSoundBuffer::kStopPosition);
    buffer_->SetNotifications(offsets, [this](int index) { OnNotify(index); });
    // What a previous play left in the ring has been heard; start over from the range's start.
    if (!primed_) Prime();
    primed_ = false;
    finished_ = false;
    buffer_->PlayBuffer();
    paused_ = false;
    playing_ = true;
    if (OnStatus) OnStatus(true);
  } else {
    playing_ = false;
    if (OnStatus) OnStatus(false);
  }
}

void TPlayer::PauseToggle() {
  if (!playing_ || !buffer_) return;
  if (!paused_) {
    paused_ = true;
    buffer_->StopBuffer();
  } else {
    paused_ = false;
    // Events that came during the pause were ignored; if they were the ones the ring waited for, nothing
    // would refill it now, so catch up before the device runs again.
    Advance();
    if (playing_) buffer_->PlayBuffer();
  }
}

void TPlayer::GetLevels(int values[2]) const {
  for (int c = 0; c < 2; ++c) {
    values[c] = static_cast<int>(std::trunc(LinearToDb(levels_[c]) * 127.0L / 90.0L + 128.0L));
  }
}

bool TPlayer::TakeClipped(int c) {
  if (c < 0 || c > 1) return false;
  const bool clipped = clipped_[c];
  clipped_[c] = false;
  return clipped;
}

void TPlayer::Silence(uint8_t* region, uint32_t offset, uint32_t bytes) {
  const uint8_t quiet = format_.wBitsPerSample == 8 ? 128 : 0;
  std::memset(region, quiet, bytes);
  std::memset(mirror_.data() + offset, 0, bytes);
}

void TPlayer::Refill() {
  // Never further ahead than a ring past the cursor of this notification, so that the next one finds at
  // most a ring played.
  while (writtenBytes_ + blockSize_ <= lastPlayed_ + ringSize_) FillBlock();
}

void TPlayer::FillBlock() {
  const uint32_t offset = static_cast<uint32_t>(writtenBytes_ % ringSize_);
  uint8_t *p1, *p2;
  uint32_t len1, len2;
  // The ring is a whole number of blocks, written in order from 0: a block never straddles its end.
  buffer_->Lock(offset, blockSize_, p1, len1, p2, len2);
  const uint32_t frameBytes = static_cast<uint32_t>(format_.nChannels) * 4;
  uint32_t done = 0;
  auto read = [&](uint32_t room) {
    const int64_t want = std::min<int64_t>(room, std::max<int64_t>(totalBytes_ - bytesRead_, 0));
    const int64_t frames = want / frameBytes;
    const int64_t got =
        frames > 0 ? document_->FillPlayBuffer(reinterpret_cast<float*>(p1 + done), frames) : 0;
    const uint32_t bytes = static_cast<uint32_t>(got) * frameBytes;
    std::memcpy(mirror_.data() + offset + done, p1 + done, bytes);
    bytesRead_ += bytes;
    done += bytes;
    return bytes;
  };
  if (!sourceExhausted_) read(len1);
  if (done < len1) {
    if (!loop_) {
      sourceExhausted_ = true;
    } else {
      for (;;) {
        if (bytesRead_ >= totalBytes_) {
          bytesRead_ = 0;
          document_->RewindPlay();
        }
        if (done >= len1 || read(len1 - done) == 0) break;
      }
    }
    if (done < len1) Silence(p1 + done, offset + done, len1 - done);
  }
  buffer_->Unlock(p1, len1, p2, len2);
  writtenBytes_ += len1;
  // The range's last sample is in the ring: the buffer running dry after it is the end, not an underrun.
  if (!loop_ && (sourceExhausted_ || bytesRead_ >= totalBytes_)) buffer_->MarkEnd();
}

void TPlayer::ComputeLevels(uint32_t bytes) {
  const int channels = format_.nChannels;
  levels_[0] = levels_[1] = 0;
  const int64_t frames = bytes / (channels * 4);
  if (frames <= 0) return;
  const auto* samples = reinterpret_cast<const float*>(scratch_.data());
  for (int c = 0; c < channels; ++c) {
    double sum = 0;
    float peak = 0;
    for (int64_t f = 0; f < frames; ++f) {
      const float sample = samples[f * channels + c];
      sum += static_cast<double>(sample) * sample;
      peak = std::max(peak, std::fabs(sample));
    }
    levels_[c] = static_cast<float>(std::sqrt(sum / static_cast<double>(frames)));
    if (c < 2 && peak > 1.0f) clipped_[c] = true;
  }
}

void TPlayer::OnNotify(int index) {
  if (paused_) return;
  if (finished_ || document_ == nullptr || !document_->Ready || !playing_) {
    Halt(THaltMode::Rewind);
    return;
  }
  if (index == kStopNotification) {
    finished_ = true;
    Halt(THaltMode::Rewind);
    return;
  }
  Advance();
}

void TPlayer::Advance() {
  // Counted in bytes since Prime rather than as a ring offset: after a long wait the cursor may have gone a
  // whole ring, back to where it was. Refill never writes more than a ring past lastPlayed_, so the device
  // cannot have played more than that.
  const uint64_t played = buffer_->PlayedBytes();
  const uint32_t delta = static_cast<uint32_t>(std::min<uint64_t>(played - lastPlayed_, ringSize_));
  const uint32_t from = static_cast<uint32_t>(lastPlayed_ % ringSize_);
  const uint32_t first = std::min(delta, ringSize_ - from);
  std::memcpy(scratch_.data(), mirror_.data() + from, first);
  std::memcpy(scratch_.data() + first, mirror_.data(), delta - first);
  playedBytes_ += delta;
  if (playedBytes_ > totalBytes_ && loop_ && totalBytes_ > 0) playedBytes_ %= totalBytes_;
  lastPlayed_ = played;
  if (delta > 0) ComputeLevels(delta);  // a resume with nothing played keeps the meter where it was
  const bool exhausted = sourceExhausted_;
  Refill();
  if (exhausted && ((blockSize_ < totalBytes_ && playedBytes_ >= totalBytes_ - blockSize_) ||
                    playedBytes_ >= totalBytes_)) {
    finished_ = true;
    playedBytes_ = totalBytes_ - 4;  // the last report falls inside the range
  }
  if (playedBytes_ < 0) playedBytes_ = 0;
  if (OnPosition) OnPosition(playedBytes_ / (format_.nChannels * 4));
}

void TPlayer::Halt(THaltMode mode) {
  if (playing_) {
    playing_ = false;
    if (buffer_) buffer_->StopBuffer();
  }
  if (mode == THaltMode::ReleaseBuffer) {
    if (prepared_) {
      underrunsBefore_ += buffer_->Underruns();
      buffer_.reset();  // ends its notifications first
      prepared_ = false;
    }
    primed_ = false;
  } else {
    primed_ = false;  // the next Play refills the ring from the range's start
    finished_ = false;
  }
  if (document_ != nullptr && OnStatus) OnStatus(playing_);
  if (document_ != nullptr) {
    document_->PlaybackFinished = true;
    if (OnPosition) OnPosition(0);
  }
}

}  // namespace sonvale
