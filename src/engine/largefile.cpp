// TLargeFile: segment bookkeeping, the builders of new versions, stateless reads and the drawing window.
#include "engine/largefile.h"

#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/engineerrors.h"
#include "engine/tempfiles.h"

namespace sonvale {

TLargeFile::TLargeFile(int32_t channels, int32_t sampleRate) : channels_(channels), sampleRate_(sampleRate) {
  // The channel count must be 1 to kMaxChannels. The snapshot file name is taken here, and the
  // destructor unlinks that file.
  if (channels < 1 || channels > kMaxChannels) throw std::invalid_argument("a store has 1 or 2 channels");
  snapshotFile_ = TempFileName();
}

TLargeFile::~TLargeFile() {
  // Segments release their sources in order, as the lists are destroyed.
  for (auto& list : segments_) list.clear();
  if (!snapshotFile_.empty()) unlink(snapshotFile_.c_str());
}

// ---------------------------------------------------------------- bookkeeping

int64_t TLargeFile::ChannelLength(int ch) const {
  // The sum of this channel's segment lengths, kept up to date by AppendSegment.
  return channelLength_[ch];
}

void TLargeFile::UpdateLength() {
  // The store's length is channel 0's, which matches every channel once EqualizeLengths has run.
  // dataSize_ counts 4 bytes per sample, so 1000 stereo frames are 8000 bytes.
  length_ = ChannelLength(0);
  dataSize_ = length_ * channels_ * 4;
}

void TLargeFile::SyncSources() const {
  for (int ch = 0; ch < channels_; ++ch) {
    for (const TSegment& segment : segments_[ch]) segment.source->SyncToDisk();
  }
}

TSourceRef TLargeFile::CreateSilenceSource(int64_t length) {
  return TSampleSource::CreateSilence(length);
}

// ---------------------------------------------------------------- segment-level operations

void TLargeFile::AppendSegment(int ch, const TSegment& segment) {
  // Empty segments and out-of-range channels are dropped. Each start is the channel length before
  // the segment, so starts_ stays strictly increasing for FindSegment's binary search: appending
  // 100 then 50 frames gives starts 0 and 100 and length 150. length_ is not touched, and
  // ReadChunk checks against it, so new frames are readable only after UpdateLength.
  if (segment.length <= 0 || ch < 0 || ch >= channels_) return;
  starts_[ch].push_back(channelLength_[ch]);
  segments_[ch].push_back(segment);
  channelLength_[ch] += segment.length;
}

void TLargeFile::AppendSource(int ch, const TSourceRef& source, int32_t column) {
  AppendSegment(ch, TSegment{source->Length(), 0, column, source});
}

void TLargeFile::AppendSourceToAll(const TSourceRef& source) {
  for (int c = 0; c < channels_; ++c) AppendSource(c, source, c);
}

void TLargeFile::CopyChannel(const TLargeFile& src, int srcCh, int dstCh) {
  for (const TSegment& segment : src.segments_[srcCh]) AppendSegment(dstCh, segment);
}

void TLargeFile::CopyHead(int ch, const TLargeFile& src, int64_t pos) {
  CopyRange(ch, src, ch, TFrameRange{0, pos});
}

void TLargeFile::CopyTail(int ch, const TLargeFile& src, int64_t pos) {
  CopyRange(ch, src, ch, TFrameRange{pos, src.ChannelLength(ch)});
}

void TLargeFile::CopyRange(int srcCh, const TLargeFile& src, int dstCh, TFrameRange range) {
  auto [start, end] = range;
  start = std::max<int64_t>(start, 0);
  end = std::min(end, src.ChannelLength(srcCh));
  // The range is clipped to the channel first; an empty or inverted range copies nothing.
  if (start >= end) return;
  const auto& list = src.segments_[srcCh];
  const auto& starts = src.starts_[srcCh];
  for (int64_t i = src.FindSegment(srcCh, start); i >= 0 && i < static_cast<int64_t>(list.size()); ++i) {
    const int64_t segStart = starts[i];
    if (segStart >= end) break;
    TSegment piece = list[i];
    // Only the first and last pieces are cut. With segments of 100 frames at 0 and 100 and the
    // range 50..150, the first keeps its frames 50..99 and the second loses 50 at the back, giving
    // two pieces of 50.
    const int64_t cutFront = std::max<int64_t>(start - segStart, 0);
    const int64_t cutBack = std::max<int64_t>(segStart + piece.length - end, 0);
    piece.start += cutFront;
    piece.length -= cutFront + cutBack;
    AppendSegment(dstCh, piece);
  }
}

void TLargeFile::EqualizeLengths() {
  int64_t shortest = ChannelLength(0);
  int64_t longest = shortest;
  for (int c = 1; c < channels_; ++c) {
    shortest = std::min(shortest, ChannelLength(c));
    longest = std::max(longest, ChannelLength(c));
  }
  if (shortest == longest) return;
  // Each channel at the shortest length gets one silence of the difference, in column 0 since a
  // silence has no columns: 1000 frames on the left and 800 on the right give the right 200 frames
  // of silence.
  const TSourceRef silence = CreateSilenceSource(longest - shortest);
  for (int c = 0; c < channels_; ++c) {
    if (ChannelLength(c) == shortest) AppendSource(c, silence, 0);
  }
}

// ---------------------------------------------------------------- building operations

void TLargeFile::BuildDelete(TChannelMask mask, const TLargeFile& src, TFrameRange range) {
  // The builders append to this store's lists and only read `src`; channels beyond either store's
  // count are left out. A selected channel keeps [0, start) and [end, length), so deleting
  // 100..300 from the left of a 1000-frame stereo store leaves 800 frames there, padded back to
  // 1000 by EqualizeLengths.
  auto [start, end] = range;
  for (int c = 0; c < channels_ && c < src.channels_; ++c) {
    if (ChannelSelected(mask, c)) {
      CopyHead(c, src, start);
      CopyTail(c, src, end);
    } else {
      CopyChannel(src, c, c);
    }
  }
  EqualizeLengths();
}

void TLargeFile::BuildWithSource(TChannelMask mask, const TLargeFile& src, const TSourceRef& source,
                                 TFrameRange range, bool packedColumns) {
  auto [start, end] = range;
  // With packedColumns the selected channels take the source's columns in order, so a mono source
  // replacing only the right channel is read from its column 0; without it channel c reads column
  // c.
  int ordinal = 0;
  for (int c = 0; c < channels_ && c < src.channels_; ++c) {
    if (ChannelSelected(mask, c)) {
      CopyHead(c, src, start);
      AppendSource(c, source, packedColumns ? ordinal++ : c);
      CopyTail(c, src, end);
    } else {
      CopyChannel(src, c, c);
    }
  }
  EqualizeLengths();
}

void TLargeFile::BuildInsertSource(TChannelMask mask, const TLargeFile& src, const TSourceRef& source,
                                   TFrameRange range) {
  auto [start, end] = range;
  BuildWithSource(mask, src, source, TFrameRange{start, end}, /*packedColumns=*/true);
}

void TLargeFile::BuildReplaceRange(TChannelMask mask, const TLargeFile& src, const TSourceRef& source,
                                   TFrameRange range) {
  auto [start, end] = range;
  BuildWithSource(mask, src, source, TFrameRange{start, end}, /*packedColumns=*/false);
}

void TLargeFile::BuildSwap(TChannelMask mask, const TLargeFile& src, TFrameRange range) {
  auto [start, end] = range;
  // Only the first two selected channels swap; with fewer than two, `second` stays -1 and every
  // channel is copied unchanged.
  int first = -1;
  int second = -1;
  for (int c = 0; c < channels_ && c < src.channels_; ++c) {
    if (!ChannelSelected(mask, c)) continue;
    if (first < 0) {
      first = c;
    } else if (second < 0) {
      second = c;
    }
  }
  for (int c = 0; c < channels_ && c < src.channels_; ++c) {
    if (second >= 0 && (c == first || c == second)) {
      const int other = c == first ? second : first;
      CopyHead(c, src, start);
      CopyRange(other, src, c, TFrameRange{start, end});
      CopyTail(c, src, end);
    } else {
      CopyChannel(src, c, c);
    }
  }
  EqualizeLengths();
}

void TLargeFile::BuildPaste(TChannelMask mask, const TLargeFile& src, const TLargeFile& clip,
                            TFrameRange range) {
  auto [start, end] = range;
  int ordinal = 0;
  for (int c = 0; c < channels_ && c < src.channels_; ++c) {
    if (ChannelSelected(mask, c)) {
      CopyHead(c, src, start);
      // The n-th selected channel takes the clip's n-th channel, held at the clip's last one, so a
      // mono clip goes whole into both channels of a stereo paste.
      CopyChannel(clip, std::min(ordinal++, clip.channels_ - 1), c);
      CopyTail(c, src, end);
    } else {
      CopyChannel(src, c, c);
    }
  }
  EqualizeLengths();
}

void TLargeFile::BuildExtract(TChannelMask mask, const TLargeFile& src, TFrameRange range) {
  auto [start, end] = range;
  int target = 0;
  // Selected channels are packed from this store's channel 0, as many as it holds; lengths are not
  // equalized here.
  for (int c = 0; c < src.channels_ && target < channels_; ++c) {
    if (ChannelSelected(mask, c)) CopyRange(c, src, target++, TFrameRange{start, end});
  }
}

void TLargeFile::BuildSelectChannels(TChannelMask mask, const TLargeFile& src) {
  int target = 0;
  for (int c = 0; c < src.channels_ && target < channels_; ++c) {
    if (ChannelSelected(mask, c)) CopyChannel(src, c, target++);
  }
  EqualizeLengths();
}

void TLargeFile::BuildKeepRange(TChannelMask mask, const TLargeFile& src, TFrameRange range) {
  auto [start, end] = range;
  const int64_t srcLength = src.Length();
  start = std::clamp<int64_t>(start, 0, srcLength);
  end = std::clamp<int64_t>(end, start, srcLength);
  // Frames outside the range become silence, so the length is kept: keeping 200..700 of 1000
  // frames gives 200 frames of silence, the 500 kept frames, then 300 of silence.
  const TSourceRef before = CreateSilenceSource(start);
  const TSourceRef after = CreateSilenceSource(srcLength - end);
  for (int c = 0; c < channels_ && c < src.channels_; ++c) {
    if (ChannelSelected(mask, c)) {
      AppendSource(c, before, 0);
      CopyRange(c, src, c, TFrameRange{start, end});
      AppendSource(c, after, 0);
    } else {
      CopyChannel(src, c, c);
    }
  }
  EqualizeLengths();
}

// ---------------------------------------------------------------- reading

namespace {

// Scratch space for reads that pick columns out of a source; one per thread, so reads need no lock.
std::vector<float>& RawBuffer() {
  // Grows to the largest read this thread has made and keeps that size.
  thread_local std::vector<float> raw;
  return raw;
}

}  // namespace

int64_t TLargeFile::ReadAt(TChannelMask mask, float* buffer, int64_t frames, int64_t pos) const {
  int64_t total = 0;
  // ReadChunk stops at segment boundaries, so it is repeated until `frames` are read or no data is
  // left. Output is interleaved, channels_ floats per frame; a mask selecting no channel reads
  // nothing.
  while (total < frames) {
    const int64_t got = ReadChunk(mask, buffer + total * channels_, frames - total, pos + total);
    if (got <= 0) break;
    total += got;
  }
  return total;
}

int64_t TLargeFile::FindSegment(int ch, int64_t pos) const {
  const auto& starts = starts_[ch];
  // upper_bound finds the first segment starting after `pos`; the one before it holds `pos` unless
  // `pos` lies past its end. With starts 0 and 100 and lengths 100 and 50, pos 120 gives 1 and pos
  // 150 gives -1.
  const auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  if (it == starts.begin()) return -1;
  const int64_t index = (it - starts.begin()) - 1;
  const TSegment& segment = segments_[ch][index];
  return pos < starts[index] + segment.length ? index : -1;
}

int64_t TLargeFile::ReadChunk(TChannelMask mask, float* buffer, int64_t frames, int64_t pos) const {
  if (frames <= 0) return 0;
  if (pos >= length_ || pos < 0) return 0;

  TReadRequest requests[kMaxChannels];
  int requestCount = 0;
  // Channels that read the same source at the same frame share one request, so the two columns of
  // a stereo file are read in one pass.
  for (int c = 0; c < channels_; ++c) {
    if (!ChannelSelected(mask, c)) continue;
    const int64_t index = FindSegment(c, pos);
    if (index < 0) continue;
    const TSegment& segment = segments_[c][index];
    const int64_t offset = pos - starts_[c][index];
    const int64_t sourceFrame = segment.start + offset;
    const int64_t available = segment.length - offset;
    TReadRequest* request = nullptr;
    for (int r = 0; r < requestCount; ++r) {
      if (requests[r].source == segment.source.get() && requests[r].sourceFrame == sourceFrame) {
        request = &requests[r];
      }
    }
    if (request == nullptr) {
      request = &requests[requestCount++];
      *request = TReadRequest{segment.source.get(), sourceFrame, available, 0, 0, {0, 0}, {0, 0}};
    }
    request->available = std::min(request->available, available);
    request->columns[request->pairCount] = segment.column;
    request->targets[request->pairCount] = c;
    ++request->pairCount;
  }

  // frames of each output channel that hold real samples; the rest is zeroed at the end
  int64_t written[kMaxChannels] = {0, 0};
  int64_t last = 0;
  if (requestCount > 0) {
    // Every request reads the shortest remaining run, so none crosses a segment's end: 300 frames
    // left on the left and 120 on the right make both read 120.
    int64_t n = requests[0].available;
    for (int r = 1; r < requestCount; ++r) n = std::min(n, requests[r].available);
    for (int r = 0; r < requestCount; ++r) requests[r].count = n;
    // The chunk's count is the last request's, which for a silence is `wanted` without any read;
    // no request reads more than `frames`.
    for (int r = 0; r < requestCount; ++r) last = ExecuteRequest(requests[r], buffer, frames, written);
  }

  for (int c = 0; c < channels_; ++c) {
    // Each frame from written[c] up to `frames` is zeroed, so unselected channels, silence,
    // missing columns and short reads all come out as zeros, even past the count returned.
    if (written[c] >= frames) continue;
    float* out = buffer + written[c] * channels_ + c;
    for (int64_t f = written[c]; f < frames; ++f, out += channels_) *out = 0.0f;
  }
  return last;
}

int64_t TLargeFile::ExecuteRequest(const TReadRequest& request, float* buffer, int64_t frames,
                                   int64_t* written) const {
  const int64_t wanted = std::min(frames, request.count);
  const TSampleSource& source = *request.source;
  // Silence reads nothing and leaves written at 0, so ReadChunk's zero fill supplies it.
  if (source.Kind() != TSourceKind::File) return wanted;

  const int32_t stride = source.Stride();
  // Only a request covering every channel, each from its own column of a source with that many
  // columns, can be read straight into the interleaved buffer.
  bool identity = stride == channels_ && request.pairCount == channels_;
  for (int p = 0; identity && p < request.pairCount; ++p) {
    identity = request.columns[p] == request.targets[p];
  }

  int64_t got = 0;
  try {
    if (identity) {
      // The source's columns are this store's channels: read straight into the caller's buffer.
      got = source.ReadFrames(buffer, request.sourceFrame, wanted);
    } else {
      std::vector<float>& raw = RawBuffer();
      // One frame is `stride` floats: 4096 frames of a two-column file need 8192.
      const size_t needed = static_cast<size_t>(wanted) * stride;
      if (raw.size() < needed) raw.resize(needed);
      got = source.ReadFrames(raw.data(), request.sourceFrame, wanted);
      for (int p = 0; p < request.pairCount; ++p) {
        const int32_t column = request.columns[p];
        const int target = request.targets[p];
        if (column < 0 || column >= stride) continue;  // no such column: the channel reads as silence
        const float* in = raw.data() + column;
        float* out = buffer + target;
        for (int64_t f = 0; f < got; ++f, in += stride, out += channels_) *out = *in;
      }
    }
  } catch (...) {
    throw EReadTransaction();
  }
  for (int p = 0; p < request.pairCount; ++p) {
    const int32_t column = request.columns[p];
    // A channel whose column does not exist keeps written at 0 and so reads as silence.
    if (column >= 0 && column < stride) written[request.targets[p]] = got;
  }
  return got;
}

// ---------------------------------------------------------------- random access

int64_t TLargeFile::FillWindow(int64_t frame) const {
  if (cache_.empty()) cache_.resize(kCacheBytes / sizeof(float));
  const int64_t frameBytes = static_cast<int64_t>(channels_) * 4;
  // The window holds whole frames and ends at the first segment boundary, since ReadChunk stops
  // there.
  const int64_t capacity = static_cast<int64_t>(kCacheBytes) / frameBytes;
  const int64_t got = ReadChunk(kAllChannels, cache_.data(), capacity, frame);
  if (got <= 0) {
    cacheFirst_ = cacheLast_ = -1;
    return 0;
  }
  // The window is kept as byte offsets into the interleaved 4-byte samples that getraw and
  // ScanPeaks take: stereo frame 10 with 100 frames read covers bytes 80 to 879.
  cacheFirst_ = frame * frameBytes;
  cacheLast_ = cacheFirst_ + got * frameBytes - 1;
  return got;
}

float TLargeFile::getraw(int64_t index) const {
  std::lock_guard lock(drawMutex_);
  if (index < 0) return 0.0f;
  if (cacheFirst_ < 0 || index < cacheFirst_ || index > cacheLast_) {
    if (FillWindow(index / (static_cast<int64_t>(channels_) * 4)) == 0) return 0.0f;
  }
  return cache_[static_cast<size_t>((index - cacheFirst_) / 4)];
}

void TLargeFile::ScanPeaks(int64_t count, int64_t step, float* maxima, float* minima, int64_t bytePos) const {
  std::lock_guard lock(drawMutex_);
  if (bytePos < 0 || count < 0) return;
  // maxima and minima hold channels_ entries with starting values already in them. Frames
  // startFrame, startFrame+step, up to startFrame+count are folded in, so count 10 with step 4
  // samples offsets 0, 4 and 8.
  step = std::max<int64_t>(step, 1);
  const int64_t frameBytes = static_cast<int64_t>(channels_) * 4;
  const int64_t startFrame = bytePos / frameBytes;
  const int64_t startByte = startFrame * frameBytes;
  // The window is refilled up front when the span is not in it; the check in the loop still
  // catches spans longer than the window or crossing a segment.
  if (cacheFirst_ < 0 || startByte < cacheFirst_ || startByte > cacheLast_ ||
      startByte + count * frameBytes > cacheLast_) {
    if (FillWindow(startFrame) == 0) return;
  }
  for (int64_t offset = 0; offset <= count; offset += step) {
    const int64_t byte = (startFrame + offset) * frameBytes;
    if (byte < cacheFirst_ || byte + frameBytes - 1 > cacheLast_) {
      // A refill starts at the sampled frame; past the data the scan stops with what it has.
      if (FillWindow(startFrame + offset) == 0) return;
    }
    const float* frame = cache_.data() + (byte - cacheFirst_) / 4;
    for (int c = 0; c < channels_; ++c) {
      maxima[c] = std::max(maxima[c], frame[c]);
      minima[c] = std::min(minima[c], frame[c]);
    }
  }
}

}  // namespace sonvale
