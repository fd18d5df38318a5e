// TOGGWriter: Ogg Vorbis through libvorbis (variable bitrate at a quality) and libogg. Settings block (12 bytes):
// rate, channels, quality 0..10.
#pragma once

#include <cstdio>
#include <memory>

#include "audiowriter.h"
#include "encmanager.h"

namespace sonvale {

class TOGGWriter : public TAudioWriter {
 public:
  explicit TOGGWriter(std::string fileName);
  ~TOGGWriter() override;
  static TWriterClass Class();

  bool Open(const TWaveFormatEx& format, TSettingsBlock& settings, TWriterCallbacks& callbacks) override;
  int Write(const void* samples, int64_t bytes) override;
  std::string FinalName() const override { return WithExtension(FileName(), ".ogg"); }

  int quality = 5;  // the "OGG Settings" quality bar, 0..10
  // The stream's serial number, fresh for every file.
  int Serial() const { return serial_; }

 private:
  struct TState;
  void OpenEncoder(int channels, int rate, int qualityBar);
  void Drain();
  void WritePage(const void* header, long headerBytes, const void* body, long bodyBytes);

  std::unique_ptr<TState> state_;
  std::FILE* file_ = nullptr;
  int channels_ = 2;
  int serial_ = 0;
  bool opened_ = false;
};

}  // namespace sonvale
