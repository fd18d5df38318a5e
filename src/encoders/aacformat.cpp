// TAACwriter: the bitrate list, the options and the frames handed to the AAC encoder.
#include "encoders/aacformat.h"

#include <algorithm>
#include <stdexcept>

namespace sonvale {

const std::vector<int>& TAACwriter::BitrateTable() {
  static const std::vector<int> table = {320, 256, 192, 160, 128, 112, 96, 80, 64, 56, 48, 44, 32, 16, 12};
  return table;
}

TSettingsBlock TAACwriter::MakeSettings(const TWaveFormatEx& format) {
  TSettingsBlock chosen;
  PutSettingsField(chosen, 0, static_cast<int32_t>(format.nSamplesPerSec));
  PutSettingsField(chosen, 1, format.nChannels);
  PutSettingsField(chosen, 2, std::clamp(bitrateIndex, 0, static_cast<int>(BitrateTable().size()) - 1));
  return chosen;
}

void TAACwriter::OpenOutput(const TSettingsBlock& settings) {
  bitrate_ = static_cast<int64_t>(BitrateTable()[static_cast<size_t>(SettingsField(settings, 2))]) * 1000;
  // "ipod" is FFmpeg's name for the .m4a flavour of MP4.
  StartEncoder("ipod", "aac", SettingsField(settings, 0), SettingsField(settings, 1), bitrate_);
}

TWriterClass TAACwriter::Class() {
  return {"m4a", "MPEG4 AAC Audio (*.m4a)|*.m4a",
          [](const std::string& name) -> std::unique_ptr<TAudioWriter> {
            return std::make_unique<TAACwriter>(name);
          }};
}

}  // namespace sonvale
