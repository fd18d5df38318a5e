/*
 * Records a take to a file sample source on a thread of its own. Push and PushGap, on the
 * producer's side, copy input into a ring of kQueueSeconds of input samples and list gaps. Run
 * drains the ring and the gaps: it converts through TSRC2 when the input's rate or channel count
 * differs from the take's, appends to the source, feeds the overview and syncs the file every
 * kFlushMilliseconds. Each gap becomes silence at the ring position where it was recorded and is
 * listed as a dropout. The first disk error is kept and all later output is dropped. Finish drains
 * everything, writes the converter's tail and joins the thread.
 */
#include "engine/takewriter.h"

#include <sys/statvfs.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "dsp/src2.h"
#include "engine/engineerrors.h"

namespace sonvale {

namespace {

// Input frames of silence converted at a time for a gap.
constexpr int64_t kSilenceChunk = 4096;

// What a person reads when the disk refused the take: the engine's text and the system's reason.
std::string DiskErrorText(const std::exception& e) {
  const auto* disk = dynamic_cast<const EDiskWrite*>(&e);
  // Only EDiskWrite carries a system error number; other exceptions give just their own text.
  if (disk == nullptr || disk->SystemError() == 0) return e.what();
  return std::string(e.what()) + " (" + std::strerror(disk->SystemError()) + ")";
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

// Run copies the hook once when it starts, so a later change reaches only writers started
// afterwards.
std::function<void()> TTakeWriter::BeforeWrite;

TTakeWriter::TTakeWriter(int inputRate, int inputChannels, int rate, int channels)
    : inputRate_(inputRate),
      inputChannels_(inputChannels),
      rate_(rate),
      channels_(channels),
      overview_(channels) {
  // Checked before any file is created, so bad arguments leave nothing behind.
  if (inputRate <= 0 || rate <= 0 || inputChannels < 1 || inputChannels > 2 || channels < 1 || channels > 2)
    throw std::invalid_argument("a take is 1 or 2 channels at a positive rate");
  source_ = TSampleSource::CreateFile(channels);
  if (inputRate != rate || inputChannels != channels)
    converter_ = std::make_unique<TSRC2>(inputRate, rate, inputChannels, channels);
  // Sized in input samples: were kQueueSeconds 4, 48000 Hz stereo input would give 384000 floats.
  ring_.resize(static_cast<size_t>(kQueueSeconds) * static_cast<size_t>(inputRate) *
               static_cast<size_t>(inputChannels));
  // Started last, once every member the thread reads is ready.
  thread_ = std::thread([this] { Run(); });
}

TTakeWriter::~TTakeWriter() {
  // Joins the thread, so destruction waits until the queued input is written.
  Finish();
}

// ---------------------------------------------------------------- the producer

bool TTakeWriter::Push(const float* frames, int64_t count) {
  // After stopping, input is accepted and dropped.
  if (count <= 0 || stopping_.load(std::memory_order_relaxed)) return true;
  const uint64_t samples = static_cast<uint64_t>(count) * static_cast<uint64_t>(inputChannels_);
  const uint64_t written = written_.load(std::memory_order_relaxed);
  // written_ and read_ are running sample counts that never wrap, so their difference is what the
  // ring holds. The acquire pairs with Run's release of read_.
  const uint64_t used = written - read_.load(std::memory_order_acquire);
  // A push that does not fit is refused whole. It is recorded as a lost gap at the current count,
  // so Run writes silence in its place and the take keeps its timing.
  if (samples > ring_.size() - used) {
    lost_.fetch_add(count, std::memory_order_relaxed);
    losses_.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(gapMutex_);
    gaps_.push_back({written, count, true});
    return false;
  }
  const size_t at = static_cast<size_t>(written % ring_.size());
  // A copy that crosses the ring's end is split: ring 1000, at 900, 300 samples go 100 to the end
  // and 200 to the start.
  const size_t first = std::min<size_t>(static_cast<size_t>(samples), ring_.size() - at);
  std::memcpy(ring_.data() + at, frames, first * sizeof(float));
  std::memcpy(ring_.data(), frames + first, (static_cast<size_t>(samples) - first) * sizeof(float));
  // Release publishes the copied samples before the new count.
  written_.store(written + samples, std::memory_order_release);
  return true;
}

void TTakeWriter::PushGap(int64_t count) {
  if (count <= 0 || stopping_.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(gapMutex_);
  // Requested silence, flagged false, at the count reached so far.
  gaps_.push_back({written_.load(std::memory_order_relaxed), count, false});
}

// ---------------------------------------------------------------- the writer's thread

void TTakeWriter::Run() {
  using TClock = std::chrono::steady_clock;
  auto lastFlush = TClock::now();
  size_t nextGap = 0;
  const std::function<void()> beforeWrite = BeforeWrite;
  for (;;) {
    if (beforeWrite) beforeWrite();
    const bool stopping = stopping_.load(std::memory_order_acquire);
    // The producer's count first, then its gaps: a gap recorded at or before that count is seen now.
    const uint64_t written = written_.load(std::memory_order_acquire);
    std::vector<TGap> gaps;
    {
      std::lock_guard lock(gapMutex_);
      // Only gaps not yet handled are copied, so the producer can add more meanwhile.
      gaps.assign(gaps_.begin() + static_cast<std::ptrdiff_t>(nextGap), gaps_.end());
    }
    size_t used = 0;
    uint64_t read = read_.load(std::memory_order_relaxed);
    for (;;) {
      // A gap is written once reading reaches the sample count it was recorded at, so its silence
      // falls between the same input samples.
      const bool gapHere = used < gaps.size() && gaps[used].atSample <= read;
      if (gapHere) {
        const TGap& gap = gaps[used++];
        ++nextGap;
        const int64_t before = Frames();
        for (int64_t left = gap.inputFrames; left > 0; left -= kSilenceChunk)
          WriteInput(nullptr, std::min(left, kSilenceChunk));
        std::lock_guard lock(gapMutex_);
        // Measured in output frames, so the rate change is included: 4800 input frames at 48000 to
        // 44100 Hz make about 4410.
        dropouts_.push_back({before, Frames() - before});
        continue;
      }
      uint64_t limit = written;
      if (used < gaps.size()) limit = std::min(limit, gaps[used].atSample);
      if (read >= limit) break;
      const size_t at = static_cast<size_t>(read % ring_.size());
      const size_t piece = std::min<size_t>(static_cast<size_t>(limit - read), ring_.size() - at);
      // The ring's size and every push are multiples of inputChannels_, so each piece is whole
      // frames.
      WriteInput(ring_.data() + at, static_cast<int64_t>(piece) / inputChannels_);
      read += piece;
      // Release lets Push see the freed room.
      read_.store(read, std::memory_order_release);
    }
    if (stopping && read == written_.load(std::memory_order_acquire)) {
      std::lock_guard lock(gapMutex_);
      // The loop ends only when every gap has been taken as well. Otherwise another round runs
      // without waiting.
      if (nextGap == gaps_.size()) break;
      continue;
    }
    if (TClock::now() - lastFlush >= std::chrono::milliseconds(kFlushMilliseconds)) {
      Flush();
      lastFlush = TClock::now();
    }
    writerCpu_.store(ThreadCpuSeconds(), std::memory_order_relaxed);
    std::unique_lock lock(wakeMutex_);
    // The producer does not notify, so new input is picked up at most one round later. Finish's
    // notify ends the wait at once.
    wake_.wait_for(lock, std::chrono::milliseconds(kRoundMilliseconds), [this] { return stopping_.load(); });
  }
  // The converter's tail is written only when no disk error occurred.
  if (converter_ && Error().empty()) {
    converted_.resize(static_cast<size_t>(converter_->MaxOutputFrames(TSRC2::kFlushFrames)) *
                      static_cast<size_t>(channels_));
    WriteOutput(converted_.data(), converter_->Flush(converted_.data()));
  }
  Flush();
  writerCpu_.store(ThreadCpuSeconds(), std::memory_order_relaxed);
}

bool TTakeWriter::WriteInput(const float* frames, int64_t count) {
  // Two channels' worth, enough for any valid input.
  static const std::vector<float> silence(static_cast<size_t>(kSilenceChunk) * 2, 0.0f);
  if (frames == nullptr) frames = silence.data();
  if (!converter_) return WriteOutput(frames, count);
  converted_.resize(static_cast<size_t>(converter_->MaxOutputFrames(count)) * static_cast<size_t>(channels_));
  return WriteOutput(converted_.data(), converter_->Process(frames, count, converted_.data()));
}

bool TTakeWriter::WriteOutput(const float* frames, int64_t count) {
  {
    std::lock_guard lock(gapMutex_);
    // After the first error every later write is dropped, and false is returned.
    if (!error_.empty()) return false;  // the disk refused: the rest of the input is let go
  }
  if (count <= 0) return true;
  try {
    source_->Append(frames, count);
  } catch (const std::exception& e) {
    std::lock_guard lock(gapMutex_);
    error_ = DiskErrorText(e);
    return false;
  }
  {
    std::lock_guard lock(overviewMutex_);
    // The overview counts samples, so frames are multiplied by channels.
    overview_.Feed(frames, count * channels_);
  }
  frames_.fetch_add(count, std::memory_order_release);
  return true;
}

void TTakeWriter::Flush() {
  const int64_t frames = Frames();
  // No sync when nothing has been written since the last durable count.
  if (frames == DurableFrames()) return;
  try {
    source_->SyncToDisk();
    durable_.store(frames, std::memory_order_release);
  } catch (const std::exception& e) {
    std::lock_guard lock(gapMutex_);
    // Only the first error is kept.
    if (error_.empty()) error_ = DiskErrorText(e);
  }
}

// ---------------------------------------------------------------- the caller

void TTakeWriter::Finish() {
  // A second call returns at once, as the destructor's does after an explicit Finish.
  if (finished_) return;
  {
    // stopping_ is set under wakeMutex_, so Run cannot test its wait predicate and then sleep
    // through this notify.
    std::lock_guard lock(wakeMutex_);
    stopping_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  finished_ = true;
}

std::vector<TTakeDropout> TTakeWriter::Dropouts() const {
  std::lock_guard lock(gapMutex_);
  return dropouts_;
}

std::unique_ptr<TFilter> TTakeWriter::Overview(int64_t fromBlock) const {
  std::lock_guard lock(overviewMutex_);
  return overview_.SoFar(fromBlock);
}

std::string TTakeWriter::Error() const {
  std::lock_guard lock(gapMutex_);
  return error_;
}

double TTakeWriter::SecondsOfRoomLeft() const {
  const std::string& name = source_->FileName();
  const std::string folder = name.substr(0, name.find_last_of('/') + 1);
  struct statvfs fs {};
  // An unknown amount of room gives -1.
  if (folder.empty() || statvfs(folder.c_str(), &fs) != 0) return -1.0;
  const double bytes = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
  // Free bytes divided by the bytes one second takes: 1e9 bytes at 48000 Hz stereo is 1e9 /
  // 384000, about 2604 seconds.
  return bytes / (static_cast<double>(rate_) * channels_ * sizeof(float));
}

}  // namespace sonvale
