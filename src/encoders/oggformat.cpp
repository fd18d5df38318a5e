// TOGGWriter: Ogg Vorbis files through libvorbis and libogg.
#include "encoders/oggformat.h"

#include <vorbis/vorbisenc.h>
#include <algorithm>
#include <random>
#include <stdexcept>

namespace sonvale {

// Holds the libogg and libvorbis state by value and zero-initialised; it is defined here, and the
// header only declares it.
struct TOGGWriter::TState {
  ogg_stream_state stream{};
  ogg_page page{};
  ogg_packet packet{};
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
};

TOGGWriter::TOGGWriter(std::string fileName)
    : TAudioWriter(std::move(fileName)), state_(std::make_unique<TState>()) {}

// opened_ is set only after every init call has run, so a failed vorbis_encode_init_vbr, which
// clears info itself, leaves nothing to clear here.
TOGGWriter::~TOGGWriter() {
  if (opened_) {
    vorbis_block_clear(&state_->block);
    vorbis_dsp_clear(&state_->dsp);
    vorbis_comment_clear(&state_->comment);
    vorbis_info_clear(&state_->info);
    ogg_stream_clear(&state_->stream);
  }
}

// Three 32-bit fields fill the 12-byte block; the quality is clamped, so 14 stores 10 and -3
// stores 0.
TSettingsBlock TOGGWriter::MakeSettings(const TWaveFormatEx& format) {
  TSettingsBlock chosen;
  PutSettingsField(chosen, 0, static_cast<int32_t>(format.nSamplesPerSec));
  PutSettingsField(chosen, 1, format.nChannels);
  PutSettingsField(chosen, 2, std::clamp(quality, 0, 10));
  return chosen;
}

void TOGGWriter::WritePage(const void* header, long headerBytes, const void* body, long bodyBytes) {
  output_.Write(header, static_cast<size_t>(headerBytes));
  output_.Write(body, static_cast<size_t>(bodyBytes));
}

void TOGGWriter::OpenOutput(const TSettingsBlock& settings) {
  const int rate = SettingsField(settings, 0);
  const int channels = SettingsField(settings, 1);
  const int qualityBar = SettingsField(settings, 2);
  channels_ = channels;
  try {
    output_.Open(OutputPath());
  } catch (const std::exception&) {
    throw std::runtime_error("can not create the file");
  }
  TState& s = *state_;
  vorbis_info_init(&s.info);
  // libvorbis takes quality as a fraction, so bar value 5 becomes 0.5 and 10 becomes 1.0.
  const int result = vorbis_encode_init_vbr(&s.info, channels, rate, static_cast<float>(qualityBar) / 10.0f);
  if (result != 0) {
    vorbis_info_clear(&s.info);
    throw std::runtime_error("Vorbis_encode_init_vbr failed: " + std::to_string(result));
  }
  vorbis_comment_init(&s.comment);
  vorbis_comment_add_tag(&s.comment, "ENCODER", "Sonvale");
  vorbis_analysis_init(&s.dsp, &s.info);
  vorbis_block_init(&s.dsp, &s.block);
  std::random_device random;
  // A random serial in 0..2147483646 gives each file its own logical stream number, which Serial
  // reports.
  serial_ = static_cast<int>(std::uniform_int_distribution<int>(0, 2147483646)(random));
  ogg_stream_init(&s.stream, serial_);
  opened_ = true;
  ogg_packet identification, comment, setup;
  vorbis_analysis_headerout(&s.dsp, &s.comment, &identification, &comment, &setup);
  ogg_stream_packetin(&s.stream, &identification);
  ogg_stream_packetin(&s.stream, &comment);
  ogg_stream_packetin(&s.stream, &setup);
  // The headers stand on pages of their own, as Ogg Vorbis requires.
  while (ogg_stream_flush(&s.stream, &s.page) != 0) {
    WritePage(s.page.header, s.page.header_len, s.page.body, s.page.body_len);
  }
}

// Each ready block is analysed and passed through bitrate management; every resulting packet
// enters the stream, and pageout emits only full pages, so the remainder waits for FinishOutput's
// flush.
void TOGGWriter::Drain() {
  TState& s = *state_;
  while (vorbis_analysis_blockout(&s.dsp, &s.block) == 1) {
    vorbis_analysis(&s.block, nullptr);
    vorbis_bitrate_addblock(&s.block);
    while (vorbis_bitrate_flushpacket(&s.dsp, &s.packet) != 0) {
      ogg_stream_packetin(&s.stream, &s.packet);
      while (ogg_stream_pageout(&s.stream, &s.page) != 0) {
        WritePage(s.page.header, s.page.header_len, s.page.body, s.page.body_len);
      }
    }
  }
}

int TOGGWriter::WriteSamples(const void* samples, int64_t bytes) {
  // Four bytes per float per channel: 8192 bytes of stereo are 1024 frames, one piece, while 3000
  // frames go as pieces of 1024, 1024 and 952.
  const int frames = static_cast<int>(bytes / (channels_ * 4));
  const auto* in = static_cast<const float*>(samples);
  // Small pieces keep the analysis buffer, which libvorbis moves on every call, in the cache.
  constexpr int kPiece = 1024;
  for (int at = 0; at < frames; at += kPiece) {
    const int n = std::min(kPiece, frames - at);
    float** buffer = vorbis_analysis_buffer(&state_->dsp, n);
    for (int f = 0; f < n; ++f) {
      // Spreads the interleaved input into libvorbis's separate buffer for each channel.
      for (int c = 0; c < channels_; ++c) buffer[c][f] = in[(at + f) * channels_ + c];
    }
    vorbis_analysis_wrote(&state_->dsp, n);
    Drain();
  }
  // Reports every byte as taken.
  return static_cast<int>(bytes);
}

void TOGGWriter::FinishOutput() {
  // libvorbis treats a count of 0 as the end of input, so the Drain that follows yields the last
  // blocks.
  vorbis_analysis_wrote(&state_->dsp, 0);  // the end of the stream
  Drain();
  // The last packet may not fill a page of its own.
  while (ogg_stream_flush(&state_->stream, &state_->page) != 0) {
    WritePage(state_->page.header, state_->page.header_len, state_->page.body, state_->page.body_len);
  }
  // Close throws if closing the file fails.
  output_.Close();
}

TWriterClass TOGGWriter::Class() {
  return {"ogg", "Ogg Vorbis files (*.ogg)|*.ogg",
          [](const std::string& name) -> std::unique_ptr<TAudioWriter> {
            return std::make_unique<TOGGWriter>(name);
          }};
}

}  // namespace sonvale
