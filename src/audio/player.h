// TPlayer: plays a range of a document through a looping sound buffer of 16 blocks of 50 ms, refilling every
// block played at each notification, reporting the position and the running state, and keeping the level
// of the blocks just played for the meter. Every call, and every notification, runs on the user-interface
// thread. When the refills come late the buffer waits in silence (an underrun) rather than repeat itself,
// and the position counts only what was played.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/soundoutput.h"
#include "dsp/waveformat.h"

namespace sonvale {

class Twavefile;

// The device volume in hundredths of a decibel for the volume bar's position 1..10000:
// Round(ln p x 1085.73) - 10000, so 10000 gives 0 (full level) and 1 gives -10000.
int32_t VolumeFromBar(int position);

class TPlayer {
 public:
  // Opens the output device with this identifier (-1 for the default). Throws ESoundError.
  TPlayer(int device, TDocumentHost& host);
  ~TPlayer();
  TPlayer(const TPlayer&) = delete;
  TPlayer& operator=(const TPlayer&) = delete;

  void Reopen(int device);
  void SetVolume(int32_t volume);
  // Sets up a buffer for frames [start, start + count) of the document and fills it. The player keeps a
  // reference to the document: it must outlive the player, as a window's document outlives its view.
  void Prepare(Twavefile& document, const TWaveFormatEx& format, int64_t start, int64_t count, bool loop);
  void Play();
  void Stop() { Halt(THaltMode::ReleaseBuffer); }
  void PauseToggle();
  // Meter values per channel: Trunc(level in dB x 127 / 90 + 128); 0 dB gives 128, -90 dB gives 1.
  void GetLevels(int values[2]) const;
  // Whether a sample of channel c (0 or 1) played since the last call went beyond full scale, where an
  // integer output or file cuts it off. The levels are block RMS, which a clipping peak seldom lifts past
  // full scale, so the meter's clip mark needs the samples' own peaks.
  bool TakeClipped(int c);

  bool PlayingNow() const { return playing_; }
  bool Paused() const { return paused_; }
  uint32_t BlockSize() const { return blockSize_; }
  uint32_t RingSize() const { return ringSize_; }
  // Underruns since the last Prepare: stretches of silence the device played because the refills came late.
  int64_t Underruns() const { return underrunsBefore_ + (buffer_ ? buffer_->Underruns() : 0); }
  // The sound buffer of the current range, for measuring its callback; nullptr when there is none.
  const TSoundBuffer* Buffer() const { return buffer_.get(); }

  std::function<void(int64_t framesPlayed)> OnPosition;
  std::function<void(bool playing)> OnStatus;

 private:
  void OnNotify(int index);
  // Takes in what the device played since the last call (position, levels) and refills what it freed.
  void Advance();
  // Rewinds the range and fills the whole ring from its start, ready to play.
  void Prime();
  // Writes every whole block the device has played since the last refill.
  void Refill();
  void FillBlock();
  void Silence(uint8_t* region, uint32_t offset, uint32_t bytes);
  // What stopping leaves behind: the buffer kept with the range rewound to be refilled from its start (the
  // end of a play, a restart), or the buffer released (Stop, a new device, the player's end).
  enum class THaltMode { Rewind, ReleaseBuffer };
  void Halt(THaltMode mode);
  void ComputeLevels(uint32_t bytes);

  TDocumentHost& host_;
  std::unique_ptr<TSoundDevice> device_;
  std::unique_ptr<TSoundBuffer> buffer_;
  Twavefile* document_ = nullptr;
  TWaveFormatEx format_{};
  std::vector<uint8_t> mirror_;
  std::vector<uint8_t> scratch_;
  int32_t volume_ = -9000;
  int64_t bytesRead_ = 0;
  int64_t totalBytes_ = 0;
  uint32_t ringSize_ = 0;
  uint32_t blockSize_ = 0;
  // Bytes written into, and played from, the buffer since Prime; the buffer counts from the same start.
  uint64_t writtenBytes_ = 0;
  uint64_t lastPlayed_ = 0;
  int64_t playedBytes_ = 0;
  int64_t underrunsBefore_ = 0;
  bool primed_ = false;
  bool finished_ = false;
  bool sourceExhausted_ = false;
  bool loop_ = false;
  float levels_[2] = {0, 0};
  bool clipped_[2] = {false, false};
  bool prepared_ = false;
  bool playing_ = false;
  bool paused_ = false;
};

}  // namespace sonvale
