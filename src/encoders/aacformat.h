// TAACwriter: AAC-LC in an MPEG-4 (".m4a") file through FFmpeg's AAC encoder and MP4 muxer: one audio track
// carrying the encoder's AudioSpecificConfig and raw frames. Settings block (12 bytes): rate, channels,
// bitrate index into the 15-entry table.
#pragma once

#include <vector>

#include "encoders/framedwriter.h"
#include "encoders/writerclass.h"

namespace sonvale {

class TAACwriter : public TFramedWriter {
 public:
  explicit TAACwriter(std::string fileName) : TFramedWriter(std::move(fileName)) {}
  static TWriterClass Class();
  // The MP4 muxer leaves out a track without samples: the file would hold no audio at all.
  std::string EmptyFileProblem() const override {
    return "An empty recording can not be saved as an MP4 AAC file. Please select another codec.";
  }

  std::string FinalName() const override { return WithExtension(FileName(), ".m4a"); }

  static const std::vector<int>& BitrateTable();
  int bitrateIndex = 4;  // 128
  // The bitrate in bit/s the encoder was opened with.
  int64_t Bitrate() const { return bitrate_; }

 protected:
  size_t SettingsSize() const override { return 12; }
  TSettingsBlock MakeSettings(const TWaveFormatEx& format) override;
  void OpenOutput(const TSettingsBlock& settings) override;
  std::string OpenFailure(const std::string&) const override {
    return "Could not create MP4 AAC file: " + FinalName();
  }

 private:
  int64_t bitrate_ = 0;
};

}  // namespace sonvale
