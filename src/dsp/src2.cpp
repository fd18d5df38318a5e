// TSRC2: libsoxr set up for the rate and the channel mapping, and its block and flush calls.
#include "dsp/src2.h"

#include <soxr.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace sonvale {

struct TSRC2::TSoxr {
  soxr_t handle = nullptr;
  ~TSoxr() { soxr_delete(handle); }
};

TSRC2::TSRC2(int sourceRate, int targetRate, int sourceChannels, int targetChannels)
    : ratio_(static_cast<double>(targetRate) / sourceRate),
      sourceChannels_(sourceChannels),
      targetChannels_(targetChannels),
      workChannels_(std::min(sourceChannels, targetChannels)) {
  if (sourceRate <= 0 || targetRate <= 0 || sourceChannels < 1 || sourceChannels > 2 || targetChannels < 1 ||
      targetChannels > 2) {
    throw std::runtime_error("Unsupported conversion");
  }
  if (sourceRate == targetRate) return;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(0);  // a thread per channel where available
  soxr_error_t error = nullptr;
  soxr_ = std::make_unique<TSoxr>();
  soxr_->handle = soxr_create(sourceRate, targetRate, static_cast<unsigned>(workChannels_), &error, &io,
                              &quality, &runtime);
  if (error != nullptr) throw std::runtime_error(std::string("Sample rate converter: ") + error);
}

TSRC2::~TSRC2() = default;

int64_t TSRC2::MaxOutputFrames(int64_t frames) const {
  return static_cast<int64_t>(std::ceil(static_cast<double>(frames) * ratio_)) + 64;
}

const float* TSRC2::MapIn(const float* in, int64_t frames) {
  if (sourceChannels_ == workChannels_) return in;
  // stereo to mono: the average of the two channels
  mapped_.resize(static_cast<size_t>(frames));
  for (int64_t f = 0; f < frames; ++f) mapped_[f] = 0.5f * (in[2 * f] + in[2 * f + 1]);
  return mapped_.data();
}

void TSRC2::MapOut(float* out, int64_t frames) const {
  if (targetChannels_ == workChannels_) return;
  // mono to stereo: both channels carry the mono signal; backwards, so nothing is overwritten before it is
  // read
  for (int64_t f = frames - 1; f >= 0; --f) out[2 * f] = out[2 * f + 1] = out[f];
}

int64_t TSRC2::Run(const float* in, int64_t frames, float* out, int64_t capacity) {
  int64_t written = 0;
  int64_t consumed = 0;
  // soxr may take the input in several bites; keep feeding until all of it is consumed.
  do {
    size_t inDone = 0;
    size_t outDone = 0;
    const soxr_error_t error = soxr_process(
        soxr_->handle, in ? in + consumed * workChannels_ : nullptr, static_cast<size_t>(frames - consumed),
        &inDone, out + written * workChannels_, static_cast<size_t>(capacity - written), &outDone);
    if (error != nullptr) throw std::runtime_error(std::string("Sample rate converter: ") + error);
    consumed += static_cast<int64_t>(inDone);
    written += static_cast<int64_t>(outDone);
    if (in == nullptr && outDone == 0) break;  // drained
    if (in != nullptr && inDone == 0 && outDone == 0) break;
  } while ((in != nullptr && consumed < frames) || (in == nullptr && written < capacity));
  return written;
}

int64_t TSRC2::Process(const float* in, int64_t frames, float* out) {
  if (frames <= 0) return 0;
  const float* work = MapIn(in, frames);
  int64_t written;
  if (!soxr_) {
    std::memcpy(out, work, static_cast<size_t>(frames) * workChannels_ * sizeof(float));
    written = frames;
  } else {
    written = Run(work, frames, out, MaxOutputFrames(frames));
  }
  MapOut(out, written);
  return written;
}

int64_t TSRC2::Flush(float* out) {
  if (!soxr_) return 0;
  const int64_t written = Run(nullptr, 0, out, MaxOutputFrames(kFlushFrames));
  MapOut(out, written);
  return written;
}

}  // namespace sonvale
