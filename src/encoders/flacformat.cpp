// TFLACWriter: FLAC files through libFLAC's stream encoder, written through the writer's output file.
#include "encoders/flacformat.h"

#include <FLAC/stream_encoder.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sonvale {
namespace {

// Turns the writer's untyped member back into libFLAC's encoder type.
FLAC__StreamEncoder* Encoder(void* encoder) {
  return static_cast<FLAC__StreamEncoder*>(encoder);
}

FLAC__StreamEncoderWriteStatus WriteTo(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                       uint32_t, uint32_t, void* output) {
  // A refused write becomes a fatal status, so libFLAC stops encoding.
  return static_cast<TOutputFile*>(output)->Put(buffer, bytes)
             ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
             : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

FLAC__StreamEncoderSeekStatus SeekIn(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* output) {
  // Used by libFLAC to go back and rewrite the stream header at finish; a negative result from
  // Seek reports an error.
  return static_cast<TOutputFile*>(output)->Seek(static_cast<int64_t>(offset), SEEK_SET) >= 0
             ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
             : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
}

FLAC__StreamEncoderTellStatus TellIn(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* output) {
  const int64_t here = static_cast<TOutputFile*>(output)->Tell();
  // A negative position from the output file reports the tell as failed.
  if (here < 0) return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
  *offset = static_cast<FLAC__uint64>(here);
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

[[noreturn]] void ThrowEncoderError(FLAC__StreamEncoder* encoder, const TOutputFile& output) {
  output.Check();  // a refused write says more than the encoder's state
  // The message carries the encoder's state as a number.
  throw std::runtime_error("FLAC Encoder error: " + std::to_string(FLAC__stream_encoder_get_state(encoder)));
}

}  // namespace

TFLACWriter::~TFLACWriter() {
  // Cleanup runs only when OpenOutput got as far as creating the encoder.
  if (encoder_ != nullptr) {
    // Deleting an encoder that was not finished makes libFLAC finish it; nothing of that reaches the file.
    output_.Abandon();
    FLAC__stream_encoder_delete(Encoder(encoder_));
  }
}

// The block holds four int32 fields, then one byte at offset 16: 17 bytes, the SettingsSize that
// SettingsFit requires.
TSettingsBlock TFLACWriter::MakeSettings(const TWaveFormatEx& format) {
  TSettingsBlock chosen;
  PutSettingsField(chosen, 0, static_cast<int32_t>(format.nSamplesPerSec));
  PutSettingsField(chosen, 1, format.nChannels);
  // Clamped so out-of-range dialog values still give a usable index into kBits and a valid
  // compression level.
  PutSettingsField(chosen, 2, std::clamp(bitsIndex, 0, 2));
  PutSettingsField(chosen, 3, std::clamp(level, 0, 8));
  chosen.push_back(nonSubset ? 1 : 0);
  return chosen;
}

void TFLACWriter::OpenOutput(const TSettingsBlock& settings) {
  encoder_ = FLAC__stream_encoder_new();
  if (encoder_ == nullptr) throw std::runtime_error("Can not initialize FLAC encoder");
  FLAC__StreamEncoder* encoder = Encoder(encoder_);
  FLAC__stream_encoder_set_verify(encoder, false);
  // Offset 16 is the non-subset byte: 0 keeps the encoder within the streamable subset, and any
  // other value lifts that limit.
  FLAC__stream_encoder_set_streamable_subset(encoder, settings[16] == 0);
  FLAC__stream_encoder_set_compression_level(encoder, static_cast<unsigned>(SettingsField(settings, 3)));
  channels_ = SettingsField(settings, 1);
  FLAC__stream_encoder_set_channels(encoder, static_cast<unsigned>(channels_));
  // Starts the buffer at 2048 int32 values; WriteSamples grows it when a block needs more.
  buffer_.resize(8192 / 4);
  // The bit depth sets the float scale and the integer limits. For example, index 1 gives 16 bits:
  // scale 32768, low -32768, high 32767.
  const int bits = kBits[std::clamp(SettingsField(settings, 2), 0, 2)];
  scale_ = static_cast<float>(1 << (bits - 1));
  low_ = -scale_;
  high_ = scale_ - 1;
  FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<unsigned>(bits));
  FLAC__stream_encoder_set_sample_rate(encoder, static_cast<unsigned>(SettingsField(settings, 0)));
  // The file is opened only after every encoder parameter is set.
  output_.Open(OutputPath());
  // The metadata callback is null; writes, seeks and tells all go through `output_`.
  if (FLAC__stream_encoder_init_stream(encoder, WriteTo, SeekIn, TellIn, nullptr, &output_) !=
      FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    // A refused write is reported first, ahead of the generic message.
    output_.Check();
    throw std::runtime_error("Can not initialize FLAC encoder");
  }
}

int TFLACWriter::WriteSamples(const void* samples, int64_t bytes) {
  // Four bytes per float, and frames are whole groups of channels: 8192 bytes in stereo gives 2048
  // values and 1024 frames.
  const int64_t count = bytes / 4;
  const int64_t frames = count / channels_;
  if (static_cast<int64_t>(buffer_.size()) < count) buffer_.resize(static_cast<size_t>(count));
  const auto* in = static_cast<const float*>(samples);
  for (int64_t i = 0; i < count; ++i) {
    // nearbyint rounds halves to even in the default rounding mode
    buffer_[i] = static_cast<int32_t>(std::clamp(std::nearbyint(in[i] * scale_), low_, high_));
  }
  if (!FLAC__stream_encoder_process_interleaved(Encoder(encoder_), buffer_.data(),
                                                static_cast<unsigned>(frames))) {
    ThrowEncoderError(Encoder(encoder_), output_);
  }
  return static_cast<int>(bytes);
}

void TFLACWriter::FinishOutput() {
  FLAC__StreamEncoder* encoder = Encoder(encoder_);
  // Finishing writes the last frame and rewrites the header through SeekIn. A failure skips the
  // close.
  if (!FLAC__stream_encoder_finish(encoder)) {
    ThrowEncoderError(encoder, output_);
  }
  output_.Close();
}

TWriterClass TFLACWriter::Class() {
  // The class entry is made of the extension without a dot, the save dialog's filter, and a
  // factory for the file name.
  return {"flac", "FLAC files (*.flac)|*.flac", [](const std::string& name) -> std::unique_ptr<TAudioWriter> {
            return std::make_unique<TFLACWriter>(name);
          }};
}

}  // namespace sonvale
