// TAvEncoder: one audio stream encoded by an FFmpeg encoder into a container file, frame by frame. The WMA
// and AAC writers stand on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sonvale {

class TAvEncoder {
 public:
  // Opens `codec` (an FFmpeg encoder name) writing `muxer` (an FFmpeg container name) to `path`. Throws
  // std::runtime_error with FFmpeg's words when the encoder or the file cannot be opened.
  TAvEncoder(const std::string& path, const char* muxer, const char* codec, int sampleRate, int channels,
             int64_t bitrate);
  // Frees everything. An encoder that was not finished leaves its file incomplete: nothing more is written.
  ~TAvEncoder();
  TAvEncoder(const TAvEncoder&) = delete;
  TAvEncoder& operator=(const TAvEncoder&) = delete;

  // Whether the encoder accepts these parameters (nothing is written).
  static bool Accepts(const char* codec, int sampleRate, int channels, int64_t bitrate);
  // The encoder's long name, or the short one.
  static std::string CodecName(const char* codec);

  // Frames per encoder frame: EncodeFrame takes exactly this many.
  int FrameSize() const;
  // Encodes one whole frame of interleaved floats and writes the packets that come out.
  void EncodeFrame(const float* interleaved);
  // Drains the encoder, writes the container's trailer and closes the file. Throws std::runtime_error when
  // any of it failed.
  void Finish();

 private:
  struct TState;
  void WritePackets();
  std::unique_ptr<TState> state_;
};

}  // namespace sonvale
