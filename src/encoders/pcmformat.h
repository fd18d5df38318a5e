// TWAVWriter and TAIFFWriter: uncompressed and simply compressed PCM files through libsndfile.
//
// A WAV file keeps room for the ds64 chunk that a file past 4 GiB needs (see rf64header.h): libsndfile writes
// a plain WAV file around it, and the header is completed after libsndfile has closed the file.
//
// Both offer the same codec table, filtered to the rows that suit the document's rate and channel count, with
// "PCM signed 16 bit" preselected. Settings block: (sample rate, channels, libsndfile subtype), 12 bytes.
#pragma once

#include <sndfile.h>
#include <string>
#include <vector>

#include "encoders/audiowriter.h"
#include "encoders/hiddenspan.h"
#include "encoders/outputfile.h"
#include "encoders/rf64header.h"
#include "encoders/writerclass.h"

namespace sonvale {

struct TPcmCodec {
  const char* name;
  int rate;      // 0 = any
  int channels;  // 0 = any
  int subtype;   // libsndfile subtype code
};

// The 26 codec rows, in the order the dialog lists them.
const std::vector<TPcmCodec>& PcmCodecTable();

class TPCMWriter : public TAudioWriter {
 public:
  ~TPCMWriter() override;

  std::string FinalName() const override { return WithExtension(FileName(), "." + Extension()); }

  // ---- the settings dialog's model, filled by Open before it asks ----
  const std::string& DialogCaption() const { return caption_; }
  // The rows offered for the format being opened.
  const std::vector<TPcmCodec>& Codecs() const { return codecs_; }
  int SelectedCodec() const { return selected_; }
  void SelectCodec(int index) { selected_ = index; }

 protected:
  TPCMWriter(std::string fileName, std::string caption)
      : TAudioWriter(std::move(fileName)), caption_(caption) {}
  virtual std::string Extension() const = 0;
  virtual int Container(int subtype) const = 0;
  virtual std::string KindName() const = 0;  // "WAV" or "AIFF", for the open-failure message
  // Bytes the container keeps for itself at ReservedAt() (libsndfile never sees them), filled once libsndfile
  // has written its header; and the header's completion once libsndfile has closed the file. None by default.
  virtual int64_t ReservedAt() const { return 0; }
  virtual int64_t ReservedBytes() const { return 0; }
  virtual void StartContainer(TOutputFile& /*file*/) {}
  virtual void CompleteContainer(TOutputFile& /*file*/, uint64_t /*frames*/) {}

  bool PrepareChoices(const TWaveFormatEx& format, TWriterCallbacks& callbacks) override;
  size_t SettingsSize() const override { return 12; }
  TSettingsBlock MakeSettings(const TWaveFormatEx& format) override;
  void OpenOutput(const TSettingsBlock& settings) override;
  std::string OpenFailure(const std::string&) const override {
    return "Could not create " + KindName() + " file: " + FinalName();
  }
  int WriteSamples(const void* samples, int64_t bytes) override;
  // Closes the file through libsndfile, which writes the remaining block and the header's lengths, then
  // completes the container's header.
  void FinishOutput() override;

 private:
  std::string caption_;
  std::vector<TPcmCodec> codecs_;
  int selected_ = 0;
  SF_INFO info_{};
  TOutputFile output_;  // libsndfile writes through it, so that its failures are seen
  THiddenSpanFile libraryView_{output_, 0, 0};
  SNDFILE* file_ = nullptr;
};

class TWAVWriter : public TPCMWriter {
 public:
  // A file or data chunk larger than `sizeLimit` bytes is written as RF64; the default is the most a RIFF
  // header can state.
  explicit TWAVWriter(std::string fileName, uint64_t sizeLimit = kRiffSizeLimit)
      : TPCMWriter(std::move(fileName), "WAV Settings"), sizeLimit_(sizeLimit) {}
  static TWriterClass Class();

 protected:
  std::string Extension() const override { return "wav"; }
  int Container(int subtype) const override;
  std::string KindName() const override { return "WAV"; }
  int64_t ReservedAt() const override { return kWaveReserveAt; }
  int64_t ReservedBytes() const override { return kWaveReserveBytes; }
  void StartContainer(TOutputFile& file) override { ReserveWaveHeader(file); }
  void CompleteContainer(TOutputFile& file, uint64_t frames) override {
    CompleteWaveHeader(file, frames, sizeLimit_);
  }

 private:
  uint64_t sizeLimit_;
};

class TAIFFWriter : public TPCMWriter {
 public:
  explicit TAIFFWriter(std::string fileName) : TPCMWriter(std::move(fileName), "AIFF Settings") {}
  static TWriterClass Class();

 protected:
  std::string Extension() const override { return "aiff"; }
  int Container(int subtype) const override { return SF_FORMAT_AIFF | subtype; }
  std::string KindName() const override { return "AIFF"; }
};

}  // namespace sonvale
