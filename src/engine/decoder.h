// TDecoder: decodes any audio file FFmpeg can read into interleaved 32-bit floats, 4096 frames per block.
//
// Files of 3 to 8 channels are mixed down to stereo while decoding; files of more channels are refused. The
// decoder also reports the rate, the file's own resolution, the expected length and six tags. One decoder per
// load, used by one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sonvale {

struct TTags {
  std::string track, title, artist, album, genre, year;
};

class TDecoder {
 public:
  static constexpr int kBlockFrames = 4096;

  // Opens the file; never throws. Check Ok() and ErrorText().
  explicit TDecoder(const std::string& fileName);
  ~TDecoder();
  TDecoder(const TDecoder&) = delete;
  TDecoder& operator=(const TDecoder&) = delete;

  bool Ok() const { return ok_; }
  // Why the file could not be opened or decoded; "all is OK" otherwise.
  const std::string& ErrorText() const { return errorText_; }

  // The document's channel count (1 or 2; 2 after a downmix).
  uint16_t Channels() const { return channels_; }
  int32_t SourceChannels() const { return sourceChannels_; }
  bool Downmixing() const { return downmix_; }
  int32_t SampleRate() const { return sampleRate_; }
  // The file's own resolution in bits when known and 1..32, else 32.
  int32_t Bits() const { return bits_; }
  // Samples of all (document) channels to expect; an estimate for some formats.
  int64_t TotalSamples() const { return totalSamples_; }
  const TTags& Tags() const { return tags_; }

  void StartDecoding();
  // True while more samples may come.
  bool IsActive() const;
  // Decodes the next block: `buffer` points at `samples` interleaved floats (Channels() per frame) owned by
  // the decoder and valid until the next call; samples is 0 at the end. Returns the progress in per mille.
  // Throws std::runtime_error with FFmpeg's text when the file turns out to be damaged beyond decoding.
  int Decode(const float*& buffer, int64_t& samples);

 private:
  struct TFFmpeg;
  bool DecodeFrame();

  std::unique_ptr<TFFmpeg> ff_;
  bool ok_ = false;
  std::string errorText_;
  uint16_t channels_ = 0;
  int32_t sourceChannels_ = 0;
  bool downmix_ = false;
  int32_t sampleRate_ = 0;
  int32_t bits_ = 32;
  int64_t totalSamples_ = 0;
  int64_t decodedSamples_ = 0;
  int progress_ = 0;
  TTags tags_;

  std::vector<float> block_;    // the block handed out
  std::vector<float> pending_;  // converted frames not yet handed out, source channels interleaved
  size_t pendingAt_ = 0;        // first sample of pending_ not yet handed out
  bool eof_ = false;
};

}  // namespace sonvale
