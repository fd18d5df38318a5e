// TTakeWriter: a recording's audio on its way from the input device into a sample source of the scratch
// folder, where it is safe from a crash.
//
// Frames arrive at the device's rate and channel count from one producer thread (the capture thread), which
// never waits: they go into a queue, and the writer's own thread converts them to the take's rate (libsoxr)
// and channel count (mono duplicated, stereo averaged), appends them to the take's file and flushes the file
// to the disk at least once a second. Positions and lengths are output frames from the take's start.
//
// Nothing is dropped silently: frames that find the queue full, and gaps the device reports, stand in the take
// as silence of the same length and are listed as dropouts, so the take always lasts as long as the
// recording did. When the disk refuses a write (full), the take stops there; what reached the file is kept.
//
// Threads: Push and PushGap on the producer thread; everything else on one other thread (the caller's).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/cache.h"
#include "engine/samplesource.h"

namespace sonvale {

class TSRC2;

// A stretch of the take where silence stands for input that was lost: `frames` output frames from `frame`.
struct TTakeDropout {
  int64_t frame = 0;
  int64_t frames = 0;
};

class TTakeWriter {
 public:
  // Seconds of input the queue holds before frames are lost.
  static constexpr int kQueueSeconds = 10;
  // The longest time between two flushes of the file to the disk.
  static constexpr int kFlushMilliseconds = 1000;
  // How often the writer takes what arrived: often enough for a view that grows ten times a second, seldom
  // enough to cost next to nothing.
  static constexpr int kRoundMilliseconds = 50;

  // Runs on the writer's thread before each round of writing; tests hold the writer there to see what a slow
  // disk does to the queue. Empty by default; set it before a take starts.
  static std::function<void()> BeforeWrite;

  // Makes the take's file in the scratch folder (TempFolder) and starts the writer's thread. Channel counts
  // are 1 or 2. Throws std::system_error when the file can not be made, std::runtime_error when the
  // conversion can not be set up.
  TTakeWriter(int inputRate, int inputChannels, int rate, int channels);
  // Finishes first.
  ~TTakeWriter();
  TTakeWriter(const TTakeWriter&) = delete;
  TTakeWriter& operator=(const TTakeWriter&) = delete;

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  int InputRate() const { return inputRate_; }
  int InputChannels() const { return inputChannels_; }

  // ---- the producer thread; never blocks ----
  // Queues `count` interleaved input frames. Returns false when the queue had no room: they are lost (and
  // stand as silence). Ignored after Finish.
  bool Push(const float* frames, int64_t count);
  // `count` input frames the device had no data for: silence, listed as a dropout.
  void PushGap(int64_t count);

  // ---- the caller's thread ----
  // Ends the take: waits until the queue is written, the converter's tail included, and the file flushed.
  // Safe to call again.
  void Finish();
  bool Finished() const { return finished_; }
  // Output frames in the take's file so far (readable from the source).
  int64_t Frames() const { return frames_.load(std::memory_order_acquire); }
  // Input frames queued and not yet written.
  int64_t QueuedFrames() const {
    return static_cast<int64_t>((written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire)) /
                                static_cast<uint64_t>(inputChannels_));
  }
  // Output frames flushed to the disk: what a crash now would keep.
  int64_t DurableFrames() const { return durable_.load(std::memory_order_acquire); }
  // Input frames lost because the queue was full, and how many times that happened.
  int64_t LostFrames() const { return lost_.load(std::memory_order_relaxed); }
  int64_t Losses() const { return losses_.load(std::memory_order_relaxed); }
  // Every stretch of silence that stands for lost input, in order.
  std::vector<TTakeDropout> Dropouts() const;
  // The take's audio: `Channels()` interleaved columns; its length grows while the take runs.
  const TSourceRef& Source() const { return source_; }
  // The overview of what is written, from block `fromBlock` on (the last block as far as it goes): a copy
  // of the writer's own, whose peaks are those of the whole take. It covers at least the Frames() counted
  // after it was taken.
  std::unique_ptr<TFilter> Overview(int64_t fromBlock = 0) const;
  // Why writing stopped before Finish ("" while it goes on): the disk's error text.
  std::string Error() const;
  // Processor time the writer's thread has used so far.
  double WriterCpuSeconds() const { return writerCpu_.load(std::memory_order_relaxed); }
  // Seconds of the take's audio the scratch folder's disk still has room for; -1 when it can not be told.
  double SecondsOfRoomLeft() const;

 private:
  struct TQueued;
  void Run();
  // Converts and writes one stretch of input (null: silence); false once writing has failed.
  bool WriteInput(const float* frames, int64_t count);
  bool WriteOutput(const float* frames, int64_t count);
  void Flush();

  int inputRate_;
  int inputChannels_;
  int rate_;
  int channels_;
  TSourceRef source_;
  std::unique_ptr<TSRC2> converter_;
  std::vector<float> converted_;

  // The queue: a ring of input samples, one producer and one consumer.
  std::vector<float> ring_;
  std::atomic<uint64_t> written_{0};  // samples the producer put in, ever
  std::atomic<uint64_t> read_{0};     // samples the writer took out, ever
  // Gaps and losses, with the producer's count of samples queued before them.
  struct TGap {
    uint64_t atSample;
    int64_t inputFrames;
    bool lost;
  };
  mutable std::mutex gapMutex_;
  std::vector<TGap> gaps_;

  std::atomic<int64_t> frames_{0};
  std::atomic<int64_t> durable_{0};
  std::atomic<int64_t> lost_{0};
  std::atomic<int64_t> losses_{0};
  std::atomic<double> writerCpu_{0.0};
  std::vector<TTakeDropout> dropouts_;  // guarded by gapMutex_
  mutable std::mutex overviewMutex_;
  TFilter overview_;
  std::string error_;  // guarded by gapMutex_

  std::mutex wakeMutex_;
  std::condition_variable wake_;
  std::atomic<bool> stopping_{false};
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace sonvale
