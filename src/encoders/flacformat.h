// TFLACWriter: FLAC through libFLAC's stream encoder. Settings block (20 bytes): rate, channels, bits index
// (0 = 24, 1 = 16, 2 = 8 bits), compression level 0..8, non-subset flag (one byte).
#pragma once

#include <vector>

#include "encoders/audiowriter.h"
#include "encoders/outputfile.h"
#include "encoders/writerclass.h"

namespace sonvale {

class TFLACWriter : public TAudioWriter {
 public:
  explicit TFLACWriter(std::string fileName) : TAudioWriter(std::move(fileName)) {}
  ~TFLACWriter() override;
  static TWriterClass Class();

  static constexpr int kBits[3] = {24, 16, 8};
  // ---- the "FLAC Settings" dialog's model ----
  int bitsIndex = 1;
  int level = 0;
  bool nonSubset = false;

 protected:
  size_t SettingsSize() const override { return 17; }
  TSettingsBlock MakeSettings(const TWaveFormatEx& format) override;
  void OpenOutput(const TSettingsBlock& settings) override;
  std::string OpenFailure(const std::string&) const override {
    return "Could not create FLAC file: " + FinalName();
  }
  int WriteSamples(const void* samples, int64_t bytes) override;
  // The last frame and the stream header's final lengths and checksum, then the close.
  void FinishOutput() override;

 private:
  TOutputFile output_;       // the encoder writes through it, so that its failures are seen
  void* encoder_ = nullptr;  // FLAC__StreamEncoder, an anonymous struct that cannot be declared ahead
  int channels_ = 2;
  float scale_ = 32768.0f;
  float low_ = -32768.0f;
  float high_ = 32767.0f;
  std::vector<int32_t> buffer_;
};

}  // namespace sonvale
