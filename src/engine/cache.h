// TFilter: the peak overview of a document, one (maximum, minimum) entry per channel per block of 1024
// frames.
//
// Block b covers frames [b * 1024, b * 1024 + 1023]. Positions passed as (end, start) are frames, end
// exclusive; block indices are frame div 1024, with ends rounded up where stated. The overview is built while
// audio is produced (Feed, Finish) and kept in step with edits by block operations that mirror the store's
// builders, exact wherever edit positions are multiples of 1024 and blurred by at most one block at an edge
// otherwise. One thread uses an overview at a time.
//
// Snapshot file format: channel 0's entries, then channel 1's, each entry 8 bytes (maximum, minimum as
// little-endian 32-bit floats), no header; block count = file size div 8 div channels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/channelmask.h"
#include "engine/framerange.h"

namespace sonvale {

struct Tindextype {
  float max;
  float min;
};
static_assert(sizeof(Tindextype) == 8);

using Tindexdata = std::vector<std::vector<Tindextype>>;

// How ReplaceRange picks the channel of the new overview for each selected channel.
enum class TOverviewMapping {
  Packed,      // the k-th selected channel takes channel k (delete, paste)
  SameChannel  // channel c takes channel c (an effect's result with the document's channel count)
};

class TFilter {
 public:
  static constexpr int64_t kBlockFrames = 1024;

  explicit TFilter(int32_t channels);
  // As TFilter(channels), with ceil(totalSamples / 1024 / channels) blocks allocated up front; totalSamples
  // counts the samples of all channels.
  static TFilter CreateSized(int32_t channels, int64_t totalSamples);

  // Appends n interleaved samples. A full block becomes an entry when more samples arrive or at Finish.
  void Feed(const float* samples, int64_t n);
  // Finishes the partly filled last block and trims the entry arrays to the blocks finished.
  void Finish();
  // A finished copy of what has been fed so far from block `fromBlock` on (the partly filled last block
  // included), leaving this one to go on being fed: a picture of audio still being produced. Its peaks are
  // those of everything fed.
  std::unique_ptr<TFilter> SoFar(int64_t fromBlock = 0) const;
  // Keeps the first `blocks` blocks (fewer when there are fewer) and appends every entry of `more` after
  // them; the peaks become the larger of both. For an overview that grows at its end.
  void ReplaceEnd(int64_t blocks, const TFilter& more);

  // The peaks of everything fed so far: per channel, the largest of them and that level in dB.
  void GetPeaks(float channelPeaks[2], float& peak, double& peakDb) const;
  // Per channel, the largest |maximum| or |minimum| over all entries.
  void PeaksFromBlocks(float peaks[2]) const;
  // Length of channel 0's entry array.
  int64_t BlockCount() const;
  int32_t Channels() const { return channels_; }
  const Tindexdata& Entries() const { return entries_; }
  Tindextype& Entry(int ch, int64_t block) { return entries_[ch][block]; }

  // ---- copies and files ----
  void CopyOf(const TFilter& other);
  // Blocks [start div 1024, start div 1024 + ceil((end - start) / 1024)) of the selected channels of other,
  // packed into this overview's channels.
  void SliceOf(TChannelMask mask, const TFilter& other, TFrameRange range);
  // Throws EStreamError when the file cannot be created and EDiskWrite when it cannot be written; a failed
  // write leaves the bytes it did not reach as they were.
  void SaveToFile(const std::string& name) const;
  // Throws EStreamError when the file cannot be opened or read.
  void LoadFromFile(int32_t channels, const std::string& name);

  // ---- keeping in step with edits ----
  // Removes the blocks of [start, end) from the selected channels and puts the entries of `inserted` (the
  // overview of newLength frames) in their place; docLength is the document length before the edit.
  void ReplaceRange(TChannelMask mask, const TFilter& inserted, int64_t newLength, int64_t docLength,
                    TFrameRange range, TOverviewMapping mapping = TOverviewMapping::Packed);
  // Trim: with every channel selected keeps only the blocks of [start, end); otherwise zeroes the selected
  // channels outside them.
  void KeepRange(TChannelMask mask, TFrameRange range);
  // Mute: zeroes blocks [start div 1024, ceil(end / 1024)) of the selected channels.
  void ZeroRange(TChannelMask mask, TFrameRange range);
  // Insert n frames of silence at start into a document of docLength frames.
  void InsertZeros(TChannelMask mask, int64_t n, int64_t docLength, int64_t start);
  // Exchanges blocks [start div 1024, end div 1024) of the first two selected channels.
  void SwapBlocks(TChannelMask mask, TFrameRange range);

 private:
  void FinishBlock(const float* samples, int64_t fill);
  void ResizeAll(int64_t blocks);
  void ZeroBlocks(int ch, int64_t from, int64_t to);

  std::vector<float> block_;
  int64_t capacity_ = 0;
  int64_t count_ = 0;
  int64_t fill_ = 0;
  float channelPeaks_[2] = {0.0f, 0.0f};  // of everything fed
  int64_t blockSamples_;
  int32_t channels_;
  Tindexdata entries_;
};

}  // namespace sonvale
