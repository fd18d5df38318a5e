// TOPUSWriter: Ogg Opus through libopusenc, constant or variable bitrate. Settings block (16 bytes): rate,
// channels, mode index (0 constant, 1 variable), bitrate index into the 18-entry table.
#pragma once

#include <vector>

#include "encoders/audiowriter.h"
#include "encoders/outputfile.h"
#include "encoders/writerclass.h"

struct OggOpusEnc;
struct OggOpusComments;

namespace sonvale {

class TOPUSWriter : public TAudioWriter {
 public:
  explicit TOPUSWriter(std::string fileName) : TAudioWriter(std::move(fileName)) {}
  ~TOPUSWriter() override;
  static TWriterClass Class();

  std::string FinalName() const override { return WithExtension(FileName(), ".opus"); }

  static const std::vector<int>& BitrateTable();
  // ---- the "OPUS Settings" dialog's model ----
  int mode = 0;
  int bitrateIndex = 6;  // 128

 protected:
  size_t SettingsSize() const override { return 16; }
  TSettingsBlock MakeSettings(const TWaveFormatEx& format) override;
  void OpenOutput(const TSettingsBlock& settings) override;
  std::string OpenFailure(const std::string&) const override {
    return "Could not create OPUS file: " + FinalName();
  }
  int WriteSamples(const void* samples, int64_t bytes) override;
  // The encoder's last packets and the end of the stream, then the close. Without samples the file holds
  // the Opus headers alone, which is a valid empty stream.
  void FinishOutput() override;

 private:
  TOutputFile output_;  // libopusenc writes its pages through it
  OggOpusEnc* encoder_ = nullptr;
  OggOpusComments* comments_ = nullptr;
  int bytesPerFrame_ = 8;
};

}  // namespace sonvale
