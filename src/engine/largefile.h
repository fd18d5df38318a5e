// TLargeFile: the disk-backed, segment-based sample store of one version of a document.
//
// Terms used throughout:
// - A frame is one sample per channel; positions and lengths are int64 frame counts from the store's start.
// - Ranges passed as (end, start) are [start, end): end is exclusive. The sequential-read window is the
//   exception: SetRange gives [range start, range end] with range end inclusive.
// - Each channel is an ordered list of segments; a segment covers `length` frames of one column of a sample
//   source, starting at source frame `start`. Edits build a new store out of segments of the old one and
//   never copy samples, so a store is immutable once it is complete and any number of versions share sources.
// - Reading buffers hold frames * Channels() floats, interleaved; channels whose mask bit is clear read as 0.
//
// Threads: one thread builds a store. Once complete, a store is never changed and may be read from any number
// of threads at once (the view paints while a worker saves and the player plays): ReadAt and ReadChunk keep
// no state, and each sequential reader (TStoreReader) has its own position. Only the drawing window behind
// getraw and ScanPeaks is shared, and the store's own lock guards it. Stores that share a source need no
// common lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/cache.h"
#include "engine/channelmask.h"
#include "engine/framerange.h"
#include "engine/samplesource.h"
#include "engine/viewgeometry.h"
#include "tags/markerlist.h"
#include "tags/metadata.h"

namespace sonvale {

struct TSegment {
  int64_t length = 0;  // frames covered
  int64_t start = 0;   // first frame inside the source
  int32_t column = 0;  // interleaved column of the source that this channel reads
  TSourceRef source;
};

// The document state a store carries while it sits on the undo or redo stack; the view's fields are kept as
// the view hands them over.
struct TSavedDocumentState {
  TViewGeometry View;
  float ChannelPeaks[2] = {0.0f, 0.0f};
  float Peak = 0.0f;
  double PeakDb = -90.0;
  // The version's metadata (shared between versions that did not change it) and whether an effect had
  // changed its samples since the file was opened.
  std::shared_ptr<const TMetadata> Metadata;
  bool AudioAltered = false;
  // The version's markers and regions, shared like the metadata.
  std::shared_ptr<const TMarkerList> Markers;
  // The document's mark of the save this version is the content of (0: none); see Twavefile::MarkSaved.
  uint64_t SaveMark = 0;
};

class TLargeFile {
 public:
  static constexpr int kMaxChannels = 2;
  static constexpr size_t kCacheBytes = 0x20000;

  // An empty store. Takes a snapshot file name (the empty file exists from now on); throws std::system_error
  // when the temporary folder refuses it.
  TLargeFile(int32_t channels, int32_t sampleRate);
  // Releases every segment (sources no longer referenced lose their files) and deletes the snapshot file.
  ~TLargeFile();
  TLargeFile(const TLargeFile&) = delete;
  TLargeFile& operator=(const TLargeFile&) = delete;

  int32_t Channels() const { return channels_; }
  int32_t SampleRate() const { return sampleRate_; }
  // Length in frames as of the last UpdateLength.
  int64_t Length() const { return length_; }
  // Length * channels * 4, as of the last UpdateLength.
  int64_t DataSize() const { return dataSize_; }
  const std::string& SnapshotFileName() const { return snapshotFile_; }
  // Whether the snapshot file already holds this version's overview (it never changes once written).
  bool SnapshotWritten() const { return snapshotWritten_; }
  void MarkSnapshotWritten() { snapshotWritten_ = true; }
  // The version's overview, held in memory while it waits on the undo or redo stack because its snapshot file
  // could not be written (a full disk): going back and forth in the history never needs room on the disk.
  // Null when the snapshot file holds it.
  std::unique_ptr<TFilter> HeldOverview;
  // Flushes every source file this store refers to to the disk (fdatasync), each at most once. Throws
  // EDiskWrite when the disk reports an error.
  void SyncSources() const;
  const std::vector<TSegment>& Segments(int ch) const { return segments_[ch]; }

  TSavedDocumentState SavedState;

  // ---- bookkeeping ----
  int64_t ChannelLength(int ch) const;
  // Length := ChannelLength(0); data size follows. Call when a builder has finished.
  void UpdateLength();
  static TSourceRef CreateSilenceSource(int64_t length);
  // Drops the caller's handle; the source is freed when nothing else refers to it.
  static void ReleaseSource(TSourceRef& source) { source.reset(); }

  // ---- segment-level operations; each appends at the end of the destination channel ----
  // Segments of zero length are not appended: they cover nothing.
  void AppendSegment(int ch, const TSegment& segment);
  void AppendSource(int ch, const TSourceRef& source, int32_t column);
  void AppendSourceToAll(const TSourceRef& source);
  void CopyChannel(const TLargeFile& src, int srcCh, int dstCh);
  // Frames [0, pos) of src channel ch.
  void CopyHead(int ch, const TLargeFile& src, int64_t pos);
  // Frames [pos, end of channel) of src channel ch; nothing when pos is at or past the end.
  void CopyTail(int ch, const TLargeFile& src, int64_t pos);
  // Frames [start, end) of src channel srcCh, clipped to the channel.
  void CopyRange(int srcCh, const TLargeFile& src, int dstCh, TFrameRange range);
  // Pads every shortest channel with silence up to the longest channel's length.
  void EqualizeLengths();

  // ---- building operations: called on a new empty store; unselected channels are copied whole ----
  void BuildDelete(TChannelMask mask, const TLargeFile& src, TFrameRange range);
  // Selected channel c: head + the whole source (column = ordinal of c among the selected) + tail from end.
  void BuildInsertSource(TChannelMask mask, const TLargeFile& src, const TSourceRef& source,
                         TFrameRange range);
  // Selected channel c: head + the whole source, column c + tail from end.
  void BuildReplaceRange(TChannelMask mask, const TLargeFile& src, const TSourceRef& source,
                         TFrameRange range);
  // Exchanges [start, end) between the first two selected channels.
  void BuildSwap(TChannelMask mask, const TLargeFile& src, TFrameRange range);
  // Selected channel c: head + channel k of clip (k = ordinal of c among the selected, at most clip's last
  // channel) + tail from end.
  void BuildPaste(TChannelMask mask, const TLargeFile& src, const TLargeFile& clip, TFrameRange range);
  // [start, end) of each selected channel, packed into this store's channels in order. No padding.
  void BuildExtract(TChannelMask mask, const TLargeFile& src, TFrameRange range);
  // Every selected channel whole, packed.
  void BuildSelectChannels(TChannelMask mask, const TLargeFile& src);
  // Selected channels: silence before start and from end on, the audio of [start, end) kept; same length.
  void BuildKeepRange(TChannelMask mask, const TLargeFile& src, TFrameRange range);

  // ---- reading; const and safe from any thread ----
  // Reads up to `frames` frames at pos, stopping early at the end or on a short file read. Returns frames
  // read.
  int64_t ReadAt(TChannelMask mask, float* buffer, int64_t frames, int64_t pos) const;
  // Reads at pos up to the nearest segment boundary of any selected channel. The whole buffer of `frames`
  // frames is written: what was not read is zero. Returns 0 outside [0, Length()).
  int64_t ReadChunk(TChannelMask mask, float* buffer, int64_t frames, int64_t pos) const;

  // ---- random access for drawing ----
  // The sample at byte offset index (frame * channels * 4 + channel * 4) of the interleaved stream, served
  // from a 0x20000-byte window; 0 outside the store.
  float getraw(int64_t index) const;
  // From the frame at byte offset bytePos, visits frame offsets 0, step, 2 * step, ... up to and including
  // count and widens maxima[c] / minima[c] (caller-initialised) with every visited sample. Stops at the end.
  void ScanPeaks(int64_t count, int64_t step, float* maxima, float* minima, int64_t bytePos) const;

 private:
  struct TReadRequest {
    const TSampleSource* source = nullptr;
    int64_t sourceFrame = 0;
    int64_t available = 0;
    int64_t count = 0;
    int pairCount = 0;
    int32_t columns[kMaxChannels] = {0, 0};
    int targets[kMaxChannels] = {0, 0};
  };

  // Index of the segment of channel ch that holds frame pos, or -1.
  int64_t FindSegment(int ch, int64_t pos) const;
  int64_t ExecuteRequest(const TReadRequest& request, float* buffer, int64_t frames, int64_t* written) const;
  // Refills the drawing window from `frame`; returns the frames it now holds. Called with drawMutex_ held.
  int64_t FillWindow(int64_t frame) const;
  // Selected channels: head + the whole source + tail from end; the column is the channel's ordinal among the
  // selected ones (packed) or its own index.
  void BuildWithSource(TChannelMask mask, const TLargeFile& src, const TSourceRef& source, TFrameRange range,
                       bool packedColumns);

  // The drawing window over the interleaved stream, byte positions; -1 when empty. Allocated on first use:
  // most versions of a document are never drawn before they are dropped, and allocating it up front would
  // make every edit pay for 128 KiB it does not need. Guarded by drawMutex_.
  mutable std::vector<float> cache_;
  mutable int64_t cacheFirst_ = -1;
  mutable int64_t cacheLast_ = -1;

  int64_t dataSize_ = 0;
  int32_t channels_;
  int32_t sampleRate_;
  int64_t length_ = 0;
  std::vector<TSegment> segments_[kMaxChannels];
  // starts_[c][i]: first frame of segment i of channel c, kept while segments are appended
  std::vector<int64_t> starts_[kMaxChannels];
  int64_t channelLength_[kMaxChannels] = {0, 0};
  std::string snapshotFile_;
  bool snapshotWritten_ = false;

  mutable std::mutex drawMutex_;
};

}  // namespace sonvale
