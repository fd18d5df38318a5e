// TFilter: building the peak overview, its snapshot files, and the block edits that keep it in step.
#include "engine/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/decibels.h"
#include "engine/engineerrors.h"

namespace sonvale {
namespace {

// Rounds a up to whole multiples of b, with zero and negative counts giving 0: CeilDiv(2049, 1024)
// is 3 and CeilDiv(-5, 1024) is 0.
int64_t CeilDiv(int64_t a, int64_t b) {
  return a <= 0 ? 0 : (a + b - 1) / b;
}

constexpr int kLanes = 8;  // a multiple of every channel count, so lane l always holds channel l % channels

// Maximum (starting at -1) and minimum (starting at +1) of each channel over `frames` interleaved frames.
// Written lane-wise so that the compiler keeps the lanes in vector registers.
void BlockExtremes(const float* samples, int64_t frames, int channels, float* maxima, float* minima) {
  // Each lane starts at the opposite extreme, so any sample in [-1, 1] replaces it.
  float hi[kLanes];
  float lo[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    hi[l] = -1.0f;
    lo[l] = 1.0f;
  }
  const int64_t n = frames * channels;
  int64_t i = 0;
  // i advances in steps of kLanes, so sample i + l is interleaved channel l % channels whenever
  // channels divides kLanes; in stereo, lanes 0, 2, 4 and 6 hold the left channel.
  for (; i + kLanes <= n; i += kLanes) {
    for (int l = 0; l < kLanes; ++l) {
      const float s = samples[i + l];
      hi[l] = s > hi[l] ? s : hi[l];
      lo[l] = s < lo[l] ? s : lo[l];
    }
  }
  // The remainder starts at a multiple of kLanes, so restarting l at 0 keeps each sample in its
  // channel's lane.
  for (int l = 0; i < n; ++i, ++l) {
    const float s = samples[i];
    hi[l] = s > hi[l] ? s : hi[l];
    lo[l] = s < lo[l] ? s : lo[l];
  }
  for (int c = 0; c < channels; ++c) {
    maxima[c] = -1.0f;
    minima[c] = 1.0f;
  }
  // Folding the lanes back into channels: for stereo, maxima[1] is the largest of hi[1], hi[3],
  // hi[5] and hi[7].
  for (int l = 0; l < kLanes; ++l) {
    const int c = l % channels;
    maxima[c] = hi[l] > maxima[c] ? hi[l] : maxima[c];
    minima[c] = lo[l] < minima[c] ? lo[l] : minima[c];
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// blockSamples_ is channels times 1024 samples, and entries_ gets one empty overview array per
// channel.
TFilter::TFilter(int32_t channels)
    : block_(static_cast<size_t>(channels) * kBlockFrames),
      blockSamples_(static_cast<int64_t>(channels) << 10),
      channels_(channels),
      entries_(static_cast<size_t>(channels)) {}

TFilter TFilter::CreateSized(int32_t channels, int64_t totalSamples) {
  TFilter filter(channels);
  // The overview is presized from the sample total; FinishBlock still grows it if more blocks
  // arrive, and Finish trims it if fewer do.
  filter.capacity_ = CeilDiv(CeilDiv(totalSamples, kBlockFrames), channels);
  filter.ResizeAll(filter.capacity_);
  return filter;
}

// ---------------------------------------------------------------- building

void TFilter::Feed(const float* samples, int64_t n) {
  // A full pending block is finished only when more input arrives. The last complete block
  // therefore stays in block_ until Finish, so Finish and SoFar always see the tail.
  while (n > 0) {
    if (fill_ == blockSamples_) {
      FinishBlock(block_.data(), fill_);
      fill_ = 0;
    }
    // The direct path needs strictly more than one block of input, so the final full block of a
    // call is still copied into block_ and held.
    if (fill_ == 0 && n > blockSamples_) {
      // A whole block with more samples behind it: finish it straight from the input, skipping the copy.
      FinishBlock(samples, blockSamples_);
      samples += blockSamples_;
      n -= blockSamples_;
      continue;
    }
    const int64_t take = std::min(blockSamples_ - fill_, n);
    std::memcpy(block_.data() + fill_, samples, static_cast<size_t>(take) * sizeof(float));
    fill_ += take;
    samples += take;
    n -= take;
  }
}

void TFilter::FinishBlock(const float* samples, int64_t fill) {
  ++count_;
  // Growing one block at a time relies on vector's amortised growth, which is the spare room
  // Finish later gives back.
  if (count_ > capacity_) {
    ResizeAll(count_);
    capacity_ = count_;
  }
  // frames is capped at one block; for example, 3000 stereo samples in fill give 1500 frames.
  const int64_t frames = std::min<int64_t>(fill / channels_, kBlockFrames);
  float maxima[2];
  float minima[2];
  BlockExtremes(samples, frames, channels_, maxima, minima);
  for (int c = 0; c < channels_; ++c) {
    // channelPeaks_ only ever rises here: it takes the larger magnitude of the block's maximum and
    // minimum.
    channelPeaks_[c] = std::max({channelPeaks_[c], std::fabs(maxima[c]), std::fabs(minima[c])});
    entries_[c][count_ - 1] = Tindextype{maxima[c], minima[c]};
  }
}

void TFilter::Finish() {
  if (fill_ > 0) {
    FinishBlock(block_.data(), fill_);
    fill_ = 0;
  }
  // This trims an overview presized by CreateSized for more blocks than actually arrived.
  if (BlockCount() > count_) ResizeAll(count_);
  // An overview that grew while it was built may hold up to twice the room it needs; give the rest back.
  for (auto& channel : entries_) channel.shrink_to_fit();
  capacity_ = count_;
}

// The copy takes blocks fromBlock up to count_, plus the pending partial block, which its own
// Finish turns into a last entry. This object's build state is left untouched, so building can go
// on. fromBlock is clamped into [0, count_].
std::unique_ptr<TFilter> TFilter::SoFar(int64_t fromBlock) const {
  fromBlock = std::clamp<int64_t>(fromBlock, 0, count_);
  auto copy = std::make_unique<TFilter>(channels_);
  for (int c = 0; c < channels_; ++c)
    copy->entries_[c].assign(entries_[c].begin() + fromBlock, entries_[c].begin() + count_);
  copy->count_ = copy->capacity_ = count_ - fromBlock;
  std::copy(std::begin(channelPeaks_), std::end(channelPeaks_), copy->channelPeaks_);
  copy->block_ = block_;
  copy->fill_ = fill_;
  copy->Finish();
  return copy;
}

// Blocks past `blocks` are replaced by more's entries. Channels that more lacks get zero-valued
// entries of the same count, so every array keeps one length. Channel peaks are merged, never
// lowered.
void TFilter::ReplaceEnd(int64_t blocks, const TFilter& more) {
  blocks = std::clamp<int64_t>(blocks, 0, BlockCount());
  for (int c = 0; c < channels_; ++c) {
    entries_[c].resize(static_cast<size_t>(blocks));
    if (c < more.channels_) entries_[c].insert(entries_[c].end(), more.entries_[c].begin(), more.entries_[c].end());
    else entries_[c].resize(entries_[c].size() + static_cast<size_t>(more.BlockCount()));
    channelPeaks_[c] = std::max(channelPeaks_[c], more.channelPeaks_[c]);
  }
  count_ = capacity_ = BlockCount();
  fill_ = 0;
}

void TFilter::GetPeaks(float channelPeaks[2], float& peak, double& peakDb) const {
  channelPeaks[0] = channelPeaks_[0];
  channelPeaks[1] = channelPeaks_[1];
  peak = std::max(channelPeaks_[0], channelPeaks_[1]);
  peakDb = static_cast<double>(LinearToDb(peak));
}

// Peaks are recomputed from the stored entries alone, with no pending samples included; entries
// beyond the first two channels are not read.
void TFilter::PeaksFromBlocks(float peaks[2]) const {
  peaks[0] = peaks[1] = 0.0f;
  for (int c = 0; c < channels_; ++c) {
    for (const Tindextype& entry : entries_[c]) {
      peaks[c] = std::max({peaks[c], std::fabs(entry.max), std::fabs(entry.min)});
    }
  }
}

int64_t TFilter::BlockCount() const {
  // Channel 0's length stands for all channels, since every edit resizes all arrays together.
  return entries_.empty() ? 0 : static_cast<int64_t>(entries_[0].size());
}

void TFilter::ResizeAll(int64_t blocks) {
  for (auto& channel : entries_) channel.resize(static_cast<size_t>(blocks));
}

// Both ends are clamped to the array, so a range past the end zeroes nothing. For example, with 10
// blocks, from 12 to 15 becomes 10 to 10.
void TFilter::ZeroBlocks(int ch, int64_t from, int64_t to) {
  auto& channel = entries_[ch];
  from = std::clamp<int64_t>(from, 0, static_cast<int64_t>(channel.size()));
  to = std::clamp<int64_t>(to, from, static_cast<int64_t>(channel.size()));
  std::fill(channel.begin() + from, channel.begin() + to, Tindextype{0.0f, 0.0f});
}

// ---------------------------------------------------------------- copies and files

void TFilter::CopyOf(const TFilter& other) {
  // Only the finished overview is copied: the pending buffer is emptied, so the copy cannot finish
  // a block the source was still filling.
  channels_ = other.channels_;
  blockSamples_ = other.blockSamples_;
  block_.assign(static_cast<size_t>(blockSamples_), 0.0f);
  fill_ = 0;
  entries_ = other.entries_;
  count_ = capacity_ = BlockCount();
  std::copy(std::begin(other.channelPeaks_), std::end(other.channelPeaks_), channelPeaks_);
}

void TFilter::SliceOf(TChannelMask mask, const TFilter& other, TFrameRange range) {
  auto [start, end] = range;
  // Covers the blocks that hold frames start through end. The count is rounded up from the range
  // length and capped at the source's count, and std::min(first, last) keeps the start inside the
  // array.
  const int64_t first = std::max<int64_t>(start, 0) / kBlockFrames;
  const int64_t last = std::min(first + CeilDiv(end - start, kBlockFrames), other.BlockCount());
  Tindexdata slice;
  for (int c = 0; c < other.channels_; ++c) {
    // Selected channels are packed in order, so selecting only channel 1 of a stereo overview
    // gives a mono overview.
    if (!ChannelSelected(mask, c)) continue;
    const auto& from = other.entries_[c];
    slice.emplace_back(from.begin() + std::min(first, last), from.begin() + last);
  }
  // With no channel selected, this object is left unchanged.
  if (slice.empty()) return;
  channels_ = static_cast<int32_t>(slice.size());
  blockSamples_ = static_cast<int64_t>(channels_) << 10;
  block_.assign(static_cast<size_t>(blockSamples_), 0.0f);
  fill_ = 0;
  entries_ = std::move(slice);
  count_ = capacity_ = BlockCount();
  PeaksFromBlocks(channelPeaks_);
}

// The channels are written one after another, each as its raw array of entries, with no header;
// LoadFromFile relies on this layout.
void TFilter::SaveToFile(const std::string& name) const {
  // The file is rewritten in place and cut to length only at the end: a store's overview never changes, so a
  // rewrite that fails part way (a full disk, a size limit) leaves what the file held before, which undo and
  // redo may still need. Truncating first would free the old contents before the new ones are safe.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw EStreamError("Cannot create file \"" + name + "\". " + std::strerror(errno));
  off_t offset = 0;
  int error = 0;
  for (const auto& channel : entries_) {
    const auto* bytes = reinterpret_cast<const char*>(channel.data());
    size_t remaining = channel.size() * sizeof(Tindextype);
    while (remaining > 0 && error == 0) {
      const ssize_t written = pwrite(fd, bytes, remaining, offset);
      // A write interrupted before it moved any byte is retried. A zero-byte write is reported as
      // a full disk so the loop cannot spin.
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error = written < 0 ? errno : ENOSPC;
        break;
      }
      bytes += written;
      offset += written;
      remaining -= static_cast<size_t>(written);
    }
  }
  // Truncation happens only after every byte has landed, cutting off what an older and longer
  // overview left beyond offset.
  if (error == 0 && ftruncate(fd, offset) != 0) error = errno;
  // A close error is reported only if no earlier error was found, and EINTR from close is not
  // treated as a failure.
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) throw EDiskWrite(error);
}

void TFilter::LoadFromFile(int32_t channels, const std::string& name) {
  FilePtr file(std::fopen(name.c_str(), "rb"));
  if (!file) throw EStreamError("Cannot open file \"" + name + "\". " + std::strerror(errno));
  struct stat st {};
  if (fstat(fileno(file.get()), &st) != 0) throw EStreamError("Stream read error");
  // The block count is derived from the file size at 8 bytes per entry. For example, a 16384-byte
  // stereo file gives 1024 blocks per channel; bytes that do not fill a whole block for every
  // channel are ignored.
  const int64_t blocks = static_cast<int64_t>(st.st_size) / 8 / channels;
  Tindexdata loaded(static_cast<size_t>(channels), std::vector<Tindextype>(static_cast<size_t>(blocks)));
  for (auto& channel : loaded) {
    if (std::fread(channel.data(), sizeof(Tindextype), channel.size(), file.get()) != channel.size()) {
      throw EStreamError("Stream read error");
    }
  }
  // State is replaced only after every read has succeeded, so a read error leaves the current
  // overview intact.
  channels_ = channels;
  blockSamples_ = static_cast<int64_t>(channels) << 10;
  block_.assign(static_cast<size_t>(blockSamples_), 0.0f);
  fill_ = 0;
  entries_ = std::move(loaded);
  count_ = capacity_ = blocks;
}

// ---------------------------------------------------------------- keeping in step with edits

void TFilter::ReplaceRange(TChannelMask mask, const TFilter& inserted, int64_t newLength, int64_t docLength,
                           TFrameRange range, TOverviewMapping mapping) {
  // end is clipped to the document length. target is the block count after replacing frames start
  // through end with newLength frames, and s and e are the blocks holding start and end.
  auto [start, end] = range;
  end = std::min(end, docLength);
  const int64_t old = BlockCount();
  const int64_t target = CeilDiv(docLength - end + start + newLength, kBlockFrames);
  const int64_t s = start / kBlockFrames;
  const int64_t e = end / kBlockFrames;
  const bool all = AllChannelsSelected(mask, channels_);

  if (target < old) {
    // Blocks from e onward slide down by the number of blocks lost, but never past block 0. For
    // example, with old 10, target 7 and e 5, blocks 5 to 9 move to 2 to 6.
    const int64_t shift = std::min(e, old - target);
    for (int c = 0; c < channels_; ++c) {
      if (!ChannelSelected(mask, c)) continue;
      auto& channel = entries_[c];
      std::move(channel.begin() + e, channel.end(), channel.begin() + (e - shift));
    }
    if (all) {
      ResizeAll(target);
    } else {
      // The arrays keep their length, as the store pads the shortened channels with silence. Block target - 1
      // still holds the channel's last audio, so the silence starts at block target.
      for (int c = 0; c < channels_; ++c) {
        if (ChannelSelected(mask, c)) ZeroBlocks(c, target, old);
      }
    }
  } else if (target > old) {
    // Growing first gives room for the move. Selected channels shift blocks e through old - 1 up
    // so they end at target, opening target - old blocks after e.
    ResizeAll(target);
    for (int c = 0; c < channels_; ++c) {
      auto& channel = entries_[c];
      if (ChannelSelected(mask, c)) {
        std::move_backward(channel.begin() + e, channel.begin() + old, channel.begin() + target);
      } else {
        // Unselected channels are padded with silence after their audio, which ends in block old - 1.
        ZeroBlocks(c, old, target);
      }
    }
  }

  // With the Packed mapping, inserted's channels are numbered in order among the selected ones;
  // otherwise they keep the same index. Copies stop at the array's end.
  int ordinal = 0;
  for (int c = 0; c < channels_; ++c) {
    if (!ChannelSelected(mask, c)) continue;
    const int from = mapping == TOverviewMapping::Packed ? ordinal++ : c;
    if (from >= inserted.channels_) continue;
    const auto& source = inserted.entries_[from];
    auto& channel = entries_[c];
    const int64_t room = std::max<int64_t>(static_cast<int64_t>(channel.size()) - s, 0);
    const int64_t n = std::min(static_cast<int64_t>(source.size()), room);
    std::copy(source.begin(), source.begin() + n, channel.begin() + s);
  }
  count_ = capacity_ = BlockCount();
}

void TFilter::KeepRange(TChannelMask mask, TFrameRange range) {
  auto [start, end] = range;
  const int64_t first = std::max<int64_t>(start, 0) / kBlockFrames;
  if (AllChannelsSelected(mask, channels_)) {
    // With every channel selected, the arrays are cut to the kept blocks. Otherwise the lengths
    // stay and the selected channels are zeroed outside the range, as the other channels still
    // span the whole document.
    const int64_t last = std::min(first + CeilDiv(end - start, kBlockFrames), BlockCount());
    for (auto& channel : entries_) {
      channel.erase(channel.begin() + std::min(last, static_cast<int64_t>(channel.size())), channel.end());
      channel.erase(channel.begin(), channel.begin() + std::min(first, last));
    }
  } else {
    for (int c = 0; c < channels_; ++c) {
      if (!ChannelSelected(mask, c)) continue;
      ZeroBlocks(c, 0, first);
      ZeroBlocks(c, end / kBlockFrames, BlockCount());
    }
  }
  count_ = capacity_ = BlockCount();
}

void TFilter::ZeroRange(TChannelMask mask, TFrameRange range) {
  auto [start, end] = range;
  for (int c = 0; c < channels_; ++c) {
    // Every block the range touches is zeroed, partial ones included. With B frames per block,
    // start 1.5B and end 2.1B zero blocks 1 and 2.
    if (ChannelSelected(mask, c)) ZeroBlocks(c, start / kBlockFrames, CeilDiv(end, kBlockFrames));
  }
}

void TFilter::InsertZeros(TChannelMask mask, int64_t n, int64_t docLength, int64_t start) {
  const int64_t old = BlockCount();
  // The count never shrinks, and new entries start zeroed.
  const int64_t target = std::max(CeilDiv(docLength + n, kBlockFrames), old);
  ResizeAll(target);  // new entries are zero, which is all the unselected channels need
  // s is capped at old, so an insertion past the end opens its blocks at the end.
  const int64_t s = std::min(std::max<int64_t>(start, 0) / kBlockFrames, old);
  const int64_t opened = target - old;
  for (int c = 0; c < channels_; ++c) {
    if (!ChannelSelected(mask, c)) continue;
    auto& channel = entries_[c];
    // Selected channels shift their blocks from s up by the number of new blocks, and the opened
    // gap is zeroed.
    std::move_backward(channel.begin() + s, channel.begin() + old, channel.begin() + target);
    ZeroBlocks(c, s, s + opened);
  }
  count_ = capacity_ = BlockCount();
}

void TFilter::SwapBlocks(TChannelMask mask, TFrameRange range) {
  auto [start, end] = range;
  int first = -1;
  int second = -1;
  // Only the first two selected channels take part; with fewer than two selected, nothing is
  // swapped.
  for (int c = 0; c < channels_; ++c) {
    if (!ChannelSelected(mask, c)) continue;
    if (first < 0) {
      first = c;
    } else if (second < 0) {
      second = c;
    }
  }
  if (second < 0) return;
  const int64_t from = std::clamp<int64_t>(start / kBlockFrames, 0, BlockCount());
  // end is rounded down, so a block that is only partly inside the range keeps its entries; both
  // ends are clamped into the arrays.
  const int64_t to = std::clamp<int64_t>(end / kBlockFrames, from, BlockCount());
  std::swap_ranges(entries_[first].begin() + from, entries_[first].begin() + to,
                   entries_[second].begin() + from);
}

}  // namespace sonvale
