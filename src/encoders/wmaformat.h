// TWMAwriter: Windows Media Audio through FFmpeg's wmav2 and wmav1 encoders and its ASF muxer.
//
// The "codecs" are those encoders; a codec's "formats" are the constant bitrates it accepts for the
// document's rate and channel count (found by opening the encoder with each of a list of candidate bitrates).
// FFmpeg's WMA encoders have no variable-bitrate mode, so no VBR formats are listed. A format entry, and the
// settings block, is 28 bytes: bitrate, rate, channels, format index, codec index, variable-bitrate flag,
// bits per sample.
#pragma once

#include <string>
#include <vector>

#include "encoders/framedwriter.h"
#include "encoders/writerclass.h"

namespace sonvale {

struct TWmaFormat {
  int32_t bitrate = 0;  // bit/s
  int32_t sampleRate = 0;
  int32_t channels = 0;
  int32_t formatIndex = 0;
  int32_t codecIndex = 0;
  int32_t vbr = 0;
  int32_t bits = 16;
  std::string description;  // "<bitrate> kbps, <rate> Hz, <mono|stereo> CBR"
};

struct TWmaCodec {
  int32_t index;  // into the encoder list
  std::string name;
};

class TWMAwriter : public TFramedWriter {
 public:
  explicit TWMAwriter(std::string fileName) : TFramedWriter(std::move(fileName)) {}
  static TWriterClass Class();

  std::string FinalName() const override { return WithExtension(FileName(), ".wma"); }

  // Codecs that have at least one format for the rate and channels, and a codec's formats.
  static std::vector<TWmaCodec> Codecs(int sampleRate, int channels);
  static std::vector<TWmaFormat> Formats(int codecIndex, int sampleRate, int channels);

  // ---- the "WMA Encoder Settings" dialog's model, filled by Open before it asks ----
  std::vector<TWmaCodec> codecs;
  std::vector<TWmaFormat> formats;  // of the selected codec
  int selectedCodec = 0;            // into codecs
  int selectedFormat = 0;           // into formats
  // Selects a codec of the list and lists its formats, the first selected.
  void SelectCodec(int listIndex);

 protected:
  bool PrepareChoices(const TWaveFormatEx& format, TWriterCallbacks& callbacks) override;
  // The block is the chosen format entry itself: rate and channels are its second and third fields.
  bool SettingsFit(const TSettingsBlock& settings, const TWaveFormatEx& format) const override;
  size_t SettingsSize() const override { return 28; }
  TSettingsBlock MakeSettings(const TWaveFormatEx& format) override;
  void OpenOutput(const TSettingsBlock& settings) override;
  std::string OpenFailure(const std::string& error) const override { return "WMA error: " + error; }

 private:
  int sampleRate_ = 0;
  int channels_ = 0;
};

}  // namespace sonvale
