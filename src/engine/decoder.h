// TDecoder: decodes any audio file FFmpeg can read into interleaved 32-bit floats, 4096 frames per block.
//
// Files of 3 to 8 channels are mixed down to stereo while decoding; files of more channels, and rates outside
// SampleRateInRange, are refused. The decoder also reports the rate, the file's own resolution, the expected
// length and six tags. One decoder per load, used by one thread.
//
// Damaged files are decoded as far as they can be: a packet the codec rejects is skipped (as FFmpeg's own
// command line skips it) and counted (unless it is the packet a cut through the file's end tore), and samples
// that are infinite or not a number become 0 and are counted; DamageText() tells the user about both. A
// container that cannot go on after audio has come ends the file there (as FFmpeg's own command line does),
// with a word in DamageText(); a read error from the system fails the decoding wherever it happens. Numbers
// in a file's headers (length, frame counts) are estimates that size nothing.
#pragma once

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/documentlimits.h"
#include "tags/metadata.h"

namespace sonvale {

struct TTags {
  std::string track, title, artist, album, genre, year;
};

struct TDecoderOptions {
  // Decoding more frames than this fails with a message; a document can hold no more.
  int64_t maxFrames = kMaxDocumentFrames;
  // Test seam, off by default: reads of the file's bytes [badFrom, badTo) fail with errno badError, as on a
  // failing disk (a read that starts before the bad bytes stops short of them).
  int64_t badFrom = -1;
  int64_t badTo = -1;
  int badError = EIO;
};

class TDecoder {
 public:
  static constexpr int kBlockFrames = 4096;

  // Opens the file; never throws. Check Ok() and ErrorText().
  explicit TDecoder(const std::string& fileName, const TDecoderOptions& options = {});
  ~TDecoder();
  TDecoder(const TDecoder&) = delete;
  TDecoder& operator=(const TDecoder&) = delete;

  bool Ok() const { return ok_; }
  // Why the file could not be opened, with the file's name and the system's or FFmpeg's reason on a second
  // line (fileproblem.h); "all is OK" otherwise.
  const std::string& ErrorText() const { return errorText_; }

  // The document's channel count (1 or 2; 2 after a downmix).
  uint16_t Channels() const { return channels_; }
  int32_t SourceChannels() const { return sourceChannels_; }
  bool Downmixing() const { return downmix_; }
  int32_t SampleRate() const { return sampleRate_; }
  // The file's own resolution in bits when known and 1..32, else 32.
  int32_t Bits() const { return bits_; }
  // Samples of all (document) channels to expect, for progress only: the file's headers may claim anything.
  int64_t TotalSamples() const { return totalSamples_; }
  const TTags& Tags() const { return tags_; }
  // Every tag FFmpeg found, the file's before the stream's: the metadata of files TagLib cannot read.
  const TMetadata& Metadata() const { return metadata_; }

  void StartDecoding();
  // True while more samples may come.
  bool IsActive() const;
  // Decodes the next block: `buffer` points at `samples` interleaved floats (Channels() per frame) owned by
  // the decoder and valid until the next call; samples is 0 at the end. Returns the progress in per mille.
  // Throws std::runtime_error, naming the file, with the system's reason for a read error, with FFmpeg's text
  // when the container fails before any audio, and with a message of ours when the file holds more than
  // TDecoderOptions::maxFrames frames.
  int Decode(const float*& buffer, int64_t& samples);

  // Packets the codec rejected and skipped, and about how many frames they held (0 when FFmpeg does not
  // know).
  int64_t DamagedPackets() const { return damagedPackets_; }
  // About how many frames were lost to damage: what the headers promised and did not come when they can be
  // trusted that far (a demuxer skips unreadable bytes without a word), else what the rejected packets held.
  int64_t LostFrames() const;
  // Samples that were infinite or not a number and were decoded as 0.
  int64_t NonFiniteSamples() const { return nonFiniteSamples_; }
  // True when the audio stopped well short of the length the headers give, and no damage was decoded
  // after the point where it stopped (the file was cut short).
  bool EndsEarly() const;
  // One message for the user about everything above; empty when the file decoded cleanly. A file cut short
  // is said to end early; the packet torn by the cut is not counted as damage.
  std::string DamageText() const;

 private:
  struct TFFmpeg;
  bool Open(const std::string& fileName);
  // Sets the error text: `text`, and under it the file's name and `reason`.
  void Fail(const std::string& text, const std::string& reason);
  bool DecodeFrame();
  bool ReadPacket();
  void ConvertFrame();
  void NoteDamage(int error);

  std::unique_ptr<TFFmpeg> ff_;
  bool ok_ = false;
  std::string errorText_;
  std::string fileName_;
  uint16_t channels_ = 0;
  int32_t sourceChannels_ = 0;
  bool downmix_ = false;
  int32_t sampleRate_ = 0;
  int32_t bits_ = 32;
  int64_t totalSamples_ = 0;
  int64_t decodedSamples_ = 0;
  int64_t decodedFrames_ = 0;
  TDecoderOptions options_;
  int64_t damagedPackets_ = 0;
  int64_t damagedFrames_ = 0;   // frames in the packets the codec rejected, where the demuxer knew them
  int64_t claimedFrames_ = -1;  // the length the headers give, when they give one
  int64_t trailingDamage_ = 0;  // packets rejected since the codec last gave audio, and their frames
  int64_t trailingDamagedFrames_ = 0;
  int64_t nonFiniteSamples_ = 0;
  std::string endError_;  // why the container ended before its end, when audio had come before it
  int progress_ = 0;
  TTags tags_;
  TMetadata metadata_;

  std::vector<float> block_;    // the block handed out
  std::vector<float> pending_;  // converted frames not yet handed out, source channels interleaved
  size_t pendingAt_ = 0;        // first sample of pending_ not yet handed out
  bool eof_ = false;
};

}  // namespace sonvale
