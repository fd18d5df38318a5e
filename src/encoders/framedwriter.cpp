// TFramedWriter: whole encoder frames out of blocks of any length, for the FFmpeg-backed writers.
#include "encoders/framedwriter.h"

#include <algorithm>
#include <cstring>

namespace sonvale {

void TFramedWriter::StartEncoder(const std::string& muxer, const char* codec, int rate, int channels,
                                 int64_t bitrate) {
  encoder_ = std::make_unique<TAvEncoder>(OutputPath(), muxer.c_str(), codec, rate, channels, bitrate);
  channels_ = channels;
  // Staging holds exactly one encoder frame of interleaved floats; for example, a frame size of
  // 1024 in stereo needs 2048.
  staging_.assign(static_cast<size_t>(encoder_->FrameSize()) * channels, 0.0f);
  waiting_ = 0;
}

void TFramedWriter::FinishOutput() {
  if (waiting_ > 0) {
    // Pads the last partial frame with silence: 300 waiting values out of 2048 leave 1748 zeros.
    std::fill(staging_.begin() + static_cast<int64_t>(waiting_), staging_.end(), 0.0f);
    encoder_->EncodeFrame(staging_.data());
    ++framesSubmitted_;
    waiting_ = 0;
  }
  encoder_->Finish();
}

int TFramedWriter::WriteSamples(const void* samples, int64_t bytes) {
  const auto* in = static_cast<const float*>(samples);
  size_t count = static_cast<size_t>(bytes / 4);
  while (count > 0) {
    // Each pass fills at most the rest of the frame. 5000 floats into an empty stereo stage of
    // 2048 encode two frames and leave 904 waiting.
    const size_t take = std::min(count, staging_.size() - waiting_);
    std::memcpy(staging_.data() + waiting_, in, take * sizeof(float));
    waiting_ += take;
    in += take;
    count -= take;
    if (waiting_ == staging_.size()) {
      encoder_->EncodeFrame(staging_.data());
      ++framesSubmitted_;
      waiting_ = 0;
    }
  }
  return 0;
}

}  // namespace sonvale
