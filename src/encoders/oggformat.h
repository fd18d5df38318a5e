// TOGGWriter: Ogg Vorbis through libvorbis (variable bitrate at a quality) and libogg. Settings block (12
// bytes): rate, channels, quality 0..10.
#pragma once

#include <memory>

#include "encoders/audiowriter.h"
#include "encoders/outputfile.h"
#include "encoders/writerclass.h"

namespace sonvale {

class TOGGWriter : public TAudioWriter {
 public:
  explicit TOGGWriter(std::string fileName);
  ~TOGGWriter() override;
  static TWriterClass Class();

  std::string FinalName() const override { return WithExtension(FileName(), ".ogg"); }

  int quality = 5;  // the "OGG Settings" quality bar, 0..10
  // The stream's serial number, fresh for every file.
  int Serial() const { return serial_; }

 protected:
  size_t SettingsSize() const override { return 12; }
  TSettingsBlock MakeSettings(const TWaveFormatEx& format) override;
  void OpenOutput(const TSettingsBlock& settings) override;
  std::string OpenFailure(const std::string&) const override {
    return "Could not create OGG file: " + FinalName();
  }
  int WriteSamples(const void* samples, int64_t bytes) override;
  // Marks the end of the stream, writes the last pages and closes the file.
  void FinishOutput() override;

 private:
  struct TState;
  void Drain();
  void WritePage(const void* header, long headerBytes, const void* body, long bodyBytes);

  std::unique_ptr<TState> state_;
  TOutputFile output_;
  int channels_ = 2;
  int serial_ = 0;
  bool opened_ = false;
};

}  // namespace sonvale
