#include "opusformat.h"

#include <opusenc.h>
#include <algorithm>
#include <stdexcept>

namespace sonvale {

const std::vector<int>& TOPUSWriter::BitrateTable() {
  static const std::vector<int> table = {510, 320, 256, 224, 192, 160, 128, 112, 96,
                                         80,  64,  56,  48,  40,  32,  24,  16,  8};
  return table;
}

TOPUSWriter::~TOPUSWriter() {
  if (encoder_ != nullptr) {
    ope_encoder_drain(encoder_);
    ope_encoder_destroy(encoder_);
  }
  if (comments_ != nullptr) ope_comments_destroy(comments_);
}

TSettingsBlock TOPUSWriter::MakeSettings(const TWaveFormatEx& format) {
  TSettingsBlock chosen;
  PutSettingsField(chosen, 0, static_cast<int32_t>(format.nSamplesPerSec));
  PutSettingsField(chosen, 1, format.nChannels);
  PutSettingsField(chosen, 2, std::clamp(mode, 0, 1));
  PutSettingsField(chosen, 3, std::clamp(bitrateIndex, 0, static_cast<int>(BitrateTable().size()) - 1));
  return chosen;
}

void TOPUSWriter::OpenOutput(const TSettingsBlock& settings) {
  const int channels = SettingsField(settings, 1);
  comments_ = ope_comments_create();
  bytesPerFrame_ = channels * 4;
  int error = 0;
  encoder_ = ope_encoder_create_file(OutputPath().c_str(), comments_, SettingsField(settings, 0), channels, 0,
                                     &error);
  if (encoder_ == nullptr || error != 0) throw std::runtime_error("Can not initialize Opus encoder");
  int result = ope_encoder_ctl(encoder_, OPUS_SET_VBR(SettingsField(settings, 2)));
  if (result < 0) throw std::runtime_error(std::string("failed to set VBR mode: ") + ope_strerror(result));
  result = ope_encoder_ctl(
      encoder_, OPUS_SET_BITRATE(BitrateTable()[static_cast<size_t>(SettingsField(settings, 3))] * 1000));
  if (result < 0) throw std::runtime_error(std::string("failed to set bitrate: ") + ope_strerror(result));
}

int TOPUSWriter::Write(const void* samples, int64_t bytes) {
  if (ope_encoder_write_float(encoder_, static_cast<const float*>(samples),
                              static_cast<int>(bytes / bytesPerFrame_)) != 0) {
    throw std::runtime_error("Data write error");
  }
  return 0;
}

TWriterClass TOPUSWriter::Class() {
  return {"opus", "Ogg Opus files (*.opus)|*.opus",
          [](const std::string& name) -> std::unique_ptr<TAudioWriter> {
            return std::make_unique<TOPUSWriter>(name);
          }};
}

}  // namespace sonvale
