// TWMAwriter: the codec and format lists and the frames handed to the WMA encoder.
#include "encoders/wmaformat.h"

#include <stdexcept>

namespace sonvale {
namespace {

// A codec's position in this array is the codec index stored in field 4 of a settings block, so
// reordering it would make saved blocks pick the other encoder.
const char* const kEncoders[] = {"wmav2", "wmav1"};
// The candidates run from highest to lowest, so each format list starts with the highest bitrate
// the encoder accepts.
constexpr int kCandidateKbps[] = {320, 256, 192, 160, 128, 96, 80, 64, 48, 40, 32, 24, 20, 16};

}  // namespace

// Each candidate is probed by opening the encoder, and formatIndex is the position in the returned
// list, not in kCandidateKbps: if 320 and 256 are rejected, 192 kbps gets index 0. An out-of-range
// codec index gives an empty list.
std::vector<TWmaFormat> TWMAwriter::Formats(int codecIndex, int rate, int channels) {
  std::vector<TWmaFormat> list;
  if (codecIndex < 0 || codecIndex >= static_cast<int>(std::size(kEncoders))) return list;
  for (int kbps : kCandidateKbps) {
    if (!TAvEncoder::Accepts(kEncoders[codecIndex], rate, channels, kbps * 1000)) continue;
    TWmaFormat format;
    format.bitrate = kbps * 1000;
    format.sampleRate = rate;
    format.channels = channels;
    format.formatIndex = static_cast<int32_t>(list.size());
    format.codecIndex = codecIndex;
    // Any channel count other than 1 is labelled stereo.
    format.description = std::to_string(kbps) + " kbps, " + std::to_string(rate) + " Hz, " +
                         (channels == 1 ? "mono" : "stereo") + " CBR";
    list.push_back(format);
  }
  return list;
}

// A codec is listed only if it has a format, and its index stays its position in kEncoders. If
// wmav2 had no formats, wmav1 would sit at list position 0 with index 1. Every call probes every
// candidate bitrate of both encoders.
std::vector<TWmaCodec> TWMAwriter::Codecs(int rate, int channels) {
  std::vector<TWmaCodec> list;
  for (int k = 0; k < static_cast<int>(std::size(kEncoders)); ++k) {
    if (!Formats(k, rate, channels).empty()) list.push_back({k, TAvEncoder::CodecName(kEncoders[k])});
  }
  return list;
}

// listIndex is a position in codecs and is translated through codecs[listIndex].index. This needs
// sampleRate_ and channels_, which PrepareChoices sets first. An out-of-range index leaves formats
// empty, and MakeSettings then returns an empty block.
void TWMAwriter::SelectCodec(int listIndex) {
  selectedCodec = listIndex;
  formats = listIndex >= 0 && listIndex < static_cast<int>(codecs.size())
                ? Formats(codecs[listIndex].index, sampleRate_, channels_)
                : std::vector<TWmaFormat>{};
  selectedFormat = 0;
}

bool TWMAwriter::PrepareChoices(const TWaveFormatEx& format, TWriterCallbacks& callbacks) {
  sampleRate_ = static_cast<int>(format.nSamplesPerSec);
  channels_ = format.nChannels;
  codecs = Codecs(sampleRate_, channels_);
  // With no codec accepting the rate and channel count, the error is reported here and the open
  // stops.
  if (codecs.empty()) {
    callbacks.ShowOpenError("Audio format [" + std::to_string(sampleRate_) + "Hz/" +
                            std::to_string(channels_) + "channel(s)] not supported by Windows Media Encoder");
    return false;
  }
  SelectCodec(0);
  return true;
}

bool TWMAwriter::SettingsFit(const TSettingsBlock& settings, const TWaveFormatEx& format) const {
  // The size test comes first, so the field reads below stay inside the block. A saved block is
  // reused only when its rate and channels equal the document's.
  return settings.size() >= SettingsSize() &&
         SettingsField(settings, 1) == static_cast<int32_t>(format.nSamplesPerSec) &&
         SettingsField(settings, 2) == format.nChannels;
}

TSettingsBlock TWMAwriter::MakeSettings(const TWaveFormatEx&) {
  if (selectedFormat < 0 || selectedFormat >= static_cast<int>(formats.size())) return {};
  const TWmaFormat& chosen = formats[static_cast<size_t>(selectedFormat)];
  TSettingsBlock block;
  // Fields follow TWmaFormat's member order, so the block is the chosen entry itself.
  PutSettingsField(block, 0, chosen.bitrate);
  PutSettingsField(block, 1, chosen.sampleRate);
  PutSettingsField(block, 2, chosen.channels);
  PutSettingsField(block, 3, chosen.formatIndex);
  PutSettingsField(block, 4, chosen.codecIndex);
  PutSettingsField(block, 5, chosen.vbr);
  PutSettingsField(block, 6, chosen.bits);
  return block;
}

void TWMAwriter::OpenOutput(const TSettingsBlock& settings) {
  const int codec = SettingsField(settings, 4);
  // Only the codec index is range-checked. Bitrate (field 0), rate (field 1) and channels (field
  // 2) go to the encoder as stored.
  if (codec < 0 || codec >= static_cast<int>(std::size(kEncoders))) throw std::runtime_error("unknown codec");
  StartEncoder("asf", kEncoders[codec], SettingsField(settings, 1), SettingsField(settings, 2),
               SettingsField(settings, 0));
}

TWriterClass TWMAwriter::Class() {
  return {"wma", "Windows Media Audio files (*.wma)|*.wma",
          [](const std::string& name) -> std::unique_ptr<TAudioWriter> {
            return std::make_unique<TWMAwriter>(name);
          }};
}

}  // namespace sonvale
