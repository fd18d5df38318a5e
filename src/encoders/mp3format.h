// TMP3Writer: MPEG Layer III through libmp3lame.
//
// The settings block is the encoder configuration record of the BladeEnc-style interface (349 bytes, the
// fields at their classic offsets), and LAME is configured from it: constant, variable or average bitrate,
// the bitrate lists of the sample rate, VBR quality and CRC. Every file starts with LAME's info frame (Xing
// or Info, with the encoder delay and padding), whatever the record's VBR-header field says. Samples go to
// LAME as 16-bit PCM.
#pragma once

#include <vector>

#include "encoders/audiowriter.h"
#include "encoders/outputfile.h"
#include "encoders/writerclass.h"

struct lame_global_struct;

namespace sonvale {

class TMP3Writer : public TAudioWriter {
 public:
  enum TMode { kCbr = 0, kVbr = 1, kAbr = 2 };
  static constexpr size_t kRecordBytes = 349;

  explicit TMP3Writer(std::string fileName) : TAudioWriter(std::move(fileName)) {}
  ~TMP3Writer() override;
  static TWriterClass Class();
  // LAME makes one frame of nothing, which readers refuse as a file.
  std::string EmptyFileProblem() const override {
    return "An empty recording can not be saved as an MP3 file. Please select another codec.";
  }

  // The bitrate list of a sample rate (kbit/s); empty for a rate outside the three groups, where every list
  // entry stands for 128.
  static std::vector<int> BitrateTable(int sampleRate);
  // The configuration record the dialog's choices make.
  static TSettingsBlock MakeRecord(int sampleRate, int channels, int mode, int bitrateIndex,
                                   int maxBitrateIndex, int averageBitrateIndex, int quality, bool crc);

  // ---- the "MPEG Layer3 Settings" dialog's model ----
  int SampleRate() const { return sampleRate_; }
  int mode = kCbr;
  int bitrateIndex = 0;
  int maxBitrateIndex = 0;
  int averageBitrateIndex = 0;
  int quality = 0;  // the VBR quality bar, 0..8 (8 best)
  bool crc = false;

 protected:
  bool PrepareChoices(const TWaveFormatEx& format, TWriterCallbacks&) override {
    sampleRate_ = static_cast<int>(format.nSamplesPerSec);
    return true;
  }
  // The record is reused for the same rate and the mode that fits the channel count.
  bool SettingsFit(const TSettingsBlock& settings, const TWaveFormatEx& format) const override;
  size_t SettingsSize() const override { return kRecordBytes; }
  TSettingsBlock MakeSettings(const TWaveFormatEx& format) override {
    return MakeRecord(sampleRate_, format.nChannels, mode, bitrateIndex, maxBitrateIndex, averageBitrateIndex,
                      quality, crc);
  }
  void OpenOutput(const TSettingsBlock& record) override;
  std::string OpenFailure(const std::string&) const override {
    return "Could not create MP3 file: " + FinalName();
  }
  int WriteSamples(const void* samples, int64_t bytes) override;
  // LAME's last frames, the info frame into the first frame, and the close.
  void FinishOutput() override;

 private:
  int sampleRate_ = 0;
  int channels_ = 2;
  lame_global_struct* lame_ = nullptr;
  TOutputFile output_;
  std::vector<short> pcm_;
  std::vector<unsigned char> out_;
};

}  // namespace sonvale
