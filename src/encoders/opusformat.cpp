// TOPUSWriter: Ogg Opus files through libopusenc, written through the writer's output file.
#include "encoders/opusformat.h"

#include <opusenc.h>
#include <algorithm>
#include <stdexcept>

namespace sonvale {
namespace {

const OpusEncCallbacks kFileCallbacks = {
    [](void* output, const unsigned char* data, opus_int32 bytes) -> int {
      return static_cast<TOutputFile*>(output)->Put(data, static_cast<size_t>(bytes)) ? 0 : 1;
    },
    [](void*) -> int { return 0; },  // the writer closes the file itself, checking the result
};

}  // namespace

const std::vector<int>& TOPUSWriter::BitrateTable() {
  static const std::vector<int> table = {510, 320, 256, 224, 192, 160, 128, 112, 96,
                                         80,  64,  56,  48,  40,  32,  24,  16,  8};
  return table;
}

TOPUSWriter::~TOPUSWriter() {
  if (encoder_ != nullptr) ope_encoder_destroy(encoder_);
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
  output_.Open(OutputPath());
  encoder_ = ope_encoder_create_callbacks(&kFileCallbacks, &output_, comments_, SettingsField(settings, 0),
                                          channels, 0, &error);
  if (encoder_ == nullptr || error != 0) throw std::runtime_error("Can not initialize Opus encoder");
  int result = ope_encoder_ctl(encoder_, OPUS_SET_VBR(SettingsField(settings, 2)));
  if (result < 0) throw std::runtime_error(std::string("failed to set VBR mode: ") + ope_strerror(result));
  result = ope_encoder_ctl(
      encoder_, OPUS_SET_BITRATE(BitrateTable()[static_cast<size_t>(SettingsField(settings, 3))] * 1000));
  if (result < 0) throw std::runtime_error(std::string("failed to set bitrate: ") + ope_strerror(result));
}

int TOPUSWriter::WriteSamples(const void* samples, int64_t bytes) {
  if (ope_encoder_write_float(encoder_, static_cast<const float*>(samples),
                              static_cast<int>(bytes / bytesPerFrame_)) != 0) {
    output_.Check();
    throw std::runtime_error("Data write error");
  }
  output_.Check();
  return 0;
}

void TOPUSWriter::FinishOutput() {
  // libopusenc learns where the stream ends only from a write: without one, the end of an empty stream is
  // whatever its memory held, and draining aborts or writes a nonsense length. A write of no samples sets it
  // (and the headers) without adding anything.
  const float none = 0.0f;
  if (ope_encoder_write_float(encoder_, &none, 0) != OPE_OK) {
    output_.Check();
    throw std::runtime_error("Data write error");
  }
  if (ope_encoder_drain(encoder_) != OPE_OK) {
    output_.Check();
    throw std::runtime_error("Data write error");
  }
  output_.Close();
}

TWriterClass TOPUSWriter::Class() {
  return {"opus", "Ogg Opus files (*.opus)|*.opus",
          [](const std::string& name) -> std::unique_ptr<TAudioWriter> {
            return std::make_unique<TOPUSWriter>(name);
          }};
}

}  // namespace sonvale
