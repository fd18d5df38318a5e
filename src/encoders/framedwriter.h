// TFramedWriter: the part the FFmpeg-backed writers share: samples are collected into whole encoder frames;
// at the end the last frame is padded with silence and the encoder drained.
#pragma once

#include <memory>
#include <vector>

#include "encoders/audiowriter.h"
#include "encoders/avencoder.h"

namespace sonvale {

class TFramedWriter : public TAudioWriter {
 public:
  using TAudioWriter::TAudioWriter;

  // Whole frames handed to the encoder so far, the padded last one included.
  int64_t FramesSubmitted() const { return framesSubmitted_; }

 protected:
  int WriteSamples(const void* samples, int64_t bytes) override;
  // Pads and encodes the last frame, drains the encoder and completes the file.
  void FinishOutput() override;
  void StartEncoder(const std::string& muxer, const char* codec, int rate, int channels, int64_t bitrate);

 private:
  std::unique_ptr<TAvEncoder> encoder_;
  int channels_ = 2;
  std::vector<float> staging_;
  size_t waiting_ = 0;  // samples in staging_
  int64_t framesSubmitted_ = 0;
};

}  // namespace sonvale
