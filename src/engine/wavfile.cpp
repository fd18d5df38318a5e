// Twavefile: creation, the operation protocol, format bookkeeping and the playback feed.
#include "engine/wavfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/decibels.h"
#include "engine/peaks.h"
#include "engine/utime.h"

namespace sonvale {

// Defined empty. OperationDone replaces it only with the clipboard of an operation that succeeded,
// so a failed or cancelled copy or cut leaves every document's clipboard as it was.
std::unique_ptr<TLargeFile> Twavefile::ClipboardStore;

// The own view reads Length through the lambda each time, so it always sees the current length.
// playIn_ holds one block of kBlockFrames frames at two samples per frame, which is what
// FillPlayBuffer reads into it at a time.
Twavefile::Twavefile(TDocumentHost& host, const TEncManager& encoders)
    : host_(host),
      encoders_(encoders),
      ownView_([this] { return Length; }),
      playIn_(static_cast<size_t>(kBlockFrames) * 2),
      playOut_(0x600000 / sizeof(float)) {}

// The worker thread goes first, then the background snapshot write is awaited, so nothing still
// touches the store or overview while the journal and stacks are torn down.
Twavefile::~Twavefile() {
  thread_.reset();
  AwaitSnapshotWrite();
  // The journal goes before the files it names.
  journal_.reset();
  undo_.Clear();
  redo_.Clear();
}

// ---------------------------------------------------------------- creation

void Twavefile::NewEmpty(const std::string& fileName, int32_t sampleRate, uint16_t channels) {
  // The current store and overview are about to be replaced, which must never happen while their
  // snapshot write runs.
  AwaitSnapshotWrite();
  FileName = fileName;
  store_ = std::make_unique<TLargeFile>(channels, sampleRate);
  // Updating the empty store's length lets SyncFormat read a Length of 0 from it.
  store_->UpdateLength();
  overview_ = std::make_unique<TFilter>(channels);
  SyncFormat(*store_);
  Bits = 32;
  SourceChannels = 0;
  metadata_ = std::make_shared<const TMetadata>();
  markers_ = std::make_shared<const TMarkerList>();
  audioAltered_ = false;
  ChannelPeaks[0] = ChannelPeaks[1] = Peak = 0.0f;
  PeakDb = -90.0;
  // No version counts as saved, so undoing back to the empty start still leaves the document
  // modified.
  ForgetSavedVersion();
  Modified = true;
  Saved = false;
  Ready = true;
  FChannelMask = kAllChannels;
  // Both events fire only after every field is set, with ok true; the journal is then written with
  // the document counted as changed now.
  if (FOnLoaded) FOnLoaded(*this, true);
  if (FOnReady) FOnReady(*this, true);
  JournalChanged();
}

// The metadata pointer is shared, not copied, since it points to const. audioAltered_ is carried
// over so loudness fields that no longer fit other's audio stay left out here too.
void Twavefile::AdoptFrom(Twavefile& other) {
  metadata_ = other.metadata_;
  audioAltered_ = other.audioAltered_;
  BecomeNew(other.Tags);
}

// Unlike NewEmpty, this also clears LoadFailed, so a document that failed to load can become a new
// one.
void Twavefile::BecomeNew(const TTags& tags) {
  Bits = 32;
  SourceChannels = 0;
  Tags = tags;
  ForgetSavedVersion();
  Modified = true;
  Saved = false;
  LoadFailed = false;
  Ready = true;
  FChannelMask = kAllChannels;
  if (FOnLoaded) FOnLoaded(*this, true);
  if (FOnReady) FOnReady(*this, true);
  JournalChanged();
}

void Twavefile::NewFromStore(const std::string& fileName, std::unique_ptr<TLargeFile> store,
                             std::unique_ptr<TFilter> overview) {
  AwaitSnapshotWrite();
  // Without a supplied overview, one is built by reading every sample of the store.
  if (!overview) overview = ScanOverview(*store);
  FileName = fileName;
  store_ = std::move(store);
  overview_ = std::move(overview);
  SyncFormat(*store_);
  float peaks[2];
  // The peaks come from the store and its overview; SetPeaks then derives Peak and PeakDb from
  // them.
  PeaksOf(*store_, *overview_, peaks);
  SetPeaks(peaks);
  metadata_ = std::make_shared<const TMetadata>();
  markers_ = std::make_shared<const TMarkerList>();
  audioAltered_ = false;
  BecomeNew(TTags{});
}

void Twavefile::NewFromDocument(const std::string& fileName, Twavefile& other) {
  AwaitSnapshotWrite();
  FileName = fileName;
  store_ = std::make_unique<TLargeFile>(other.Channels, other.SampleRate);
  // All channels of [0, other.Length) are copied; the overview is copied rather than rescanned
  // because the samples are the same.
  store_->BuildExtract(kAllChannels, *other.store_, TFrameRange{0, other.Length});
  store_->UpdateLength();
  SyncFormat(*store_);
  overview_ = std::make_unique<TFilter>(other.Channels);
  overview_->CopyOf(*other.overview_);
  SetPeaks(other.ChannelPeaks);
  // The const marker list is shared with other; an edit to either replaces its own pointer.
  markers_ = other.markers_;
  AdoptFrom(other);
}

void Twavefile::NewFromRange(const std::string& fileName, Twavefile& other, TFrameRange range,
                             TChannelMask mask) {
  AwaitSnapshotWrite();
  // A mask that selects no channel still yields a one-channel store. Example: one channel of a
  // stereo document gives 1, and so does none.
  const int channels = std::max(SelectedChannelCount(mask, other.Channels), 1);
  FileName = fileName;
  store_ = std::make_unique<TLargeFile>(channels, other.SampleRate);
  store_->BuildExtract(mask, *other.store_, range);
  store_->UpdateLength();
  SyncFormat(*store_);
  overview_ = std::make_unique<TFilter>(channels);
  // The overview is sliced from other's instead of rescanning the extract; the markers keep only
  // what falls in the range.
  overview_->SliceOf(mask, *other.overview_, range);
  float peaks[2];
  PeaksOf(*store_, *overview_, peaks);
  SetPeaks(peaks);
  markers_ = std::make_shared<const TMarkerList>(Cropped(*other.markers_, range.start, range.end, other.Length));
  AdoptFrom(other);
}

void Twavefile::NewFromSplitPart(const std::string& fileName, Twavefile& other, int64_t index) {
  // Example of equal parts: Length 10 in 4 parts gives a part length of llrint(2.5) = 2, so the
  // parts are [0,2), [2,4), [4,6) and the last is widened to [6,10). Other modes clamp the last
  // part with min: Length 10 in parts of 4 gives [8,10).
  const int64_t start = other.splitPartLength_ * index;
  int64_t end = std::min(start + other.splitPartLength_, other.Length);
  // Equal parts are rounded; the last one takes the frames the rounding left over, so none is lost.
  if (other.splitEqualParts_ && index == other.splitCount_ - 1) end = other.Length;
  NewFromRange(fileName, other, TFrameRange{start, end}, kAllChannels);
}

int64_t Twavefile::AskSplit() {
  TSplitRequest request;
  if (!host_.AskSplit(request)) return 0;
  // It is cleared first so an earlier equal split cannot widen the last part of this one.
  splitEqualParts_ = false;
  int64_t partLength = 0;
  switch (request.mode) {
    case TSplitRequest::TMode::EqualParts: {
      const int64_t parts = TextToInt(request.partsText);
      if (parts < 1) return 0;
      // llrint rounds in the default mode, half to even. Example: Length 3 in 8 parts gives 0, and
      // the split is refused below.
      splitPartLength_ = std::llrint(static_cast<double>(Length) / static_cast<double>(parts));
      splitCount_ = parts;
      splitEqualParts_ = true;
      return splitPartLength_ > 0 ? splitCount_ : 0;
    }
    case TSplitRequest::TMode::Time:
      // Time text in milliseconds becomes frames. Example: 1500 ms at 44100 Hz is 66150 frames. A
      // rate of 0 makes each part 1 frame.
      partLength = SampleRate == 0 ? 1
                                   : std::llrint(static_cast<double>(TimeTextToMs(request.timeText)) /
                                                 1000.0 * static_cast<double>(SampleRate));
      break;
    case TSplitRequest::TMode::Samples:
      partLength = TextToInt(request.samplesText);
      break;
  }
  if (partLength < 1) return 0;  // a part must hold audio, or the split would never end
  splitPartLength_ = partLength;
  // Ceiling division. Example: Length 10 with parts of 4 gives 2 + 1 = 3 parts.
  splitCount_ = Length / partLength + (Length % partLength != 0 ? 1 : 0);
  return splitCount_;
}

// ---------------------------------------------------------------- running operations

CThread::TWorker Twavefile::WorkerFor(int32_t code) {
  // Each worker is bound to this document. An unknown code gives nullptr, and RunOperation then
  // does nothing.
  switch (code) {
    case kOpLoad:
      return [this](CThread& thread) { LoadWorker(thread); };
    case kOpSave:
      return [this](CThread& thread) { SaveWorker(thread); };
    case kOpDelete:
      return [this](CThread& thread) { DeleteWorker(thread); };
    case kOpTrim:
      return [this](CThread& thread) { TrimWorker(thread); };
    case kOpMute:
      return [this](CThread& thread) { MuteWorker(thread); };
    case kOpInsertSilence:
      return [this](CThread& thread) { InsertSilenceWorker(thread); };
    case kOpSwap:
      return [this](CThread& thread) { SwapWorker(thread); };
    case kOpCopy:
      return [this](CThread& thread) { CopyWorker(thread); };
    case kOpCut:
      return [this](CThread& thread) { CutWorker(thread); };
    case kOpPaste:
      return [this](CThread& thread) { PasteWorker(thread); };
    case kOpEffectPass:
      return [this](CThread& thread) { EffectPassWorker(thread); };
    case kOpAnalysis:
      return [this](CThread& thread) { AnalysisWorker(thread); };
    case kOpTwoPassEffect:
      return [this](CThread& thread) { TwoPassWorker(thread); };
    case kOpTrimSilence:
      return [this](CThread& thread) { TrimSilenceWorker(thread); };
    case kOpRecover:
      return [this](CThread& thread) { RecoverWorker(thread); };
    case kOpMarkersAtSilences:
      return [this](CThread& thread) { MarkersAtSilencesWorker(thread); };
    default:
      return nullptr;
  }
}

// The order matters. A busy document or an unknown code starts nothing. The snapshot write
// finishes before the worker reads the current version. Playback stops and the mask is captured
// before the worker starts.
void Twavefile::RunOperation() {
  if (Busy) return;
  CThread::TWorker worker = WorkerFor(op_.code);
  if (!worker) return;
  AwaitSnapshotWrite();
  Busy = true;
  Ready = false;
  if (view_ != nullptr && view_->Playing()) view_->StopPlay();
  startTime_ = CounterNow();
  op_.mask = FChannelMask;
  // The view belongs to the user-interface thread: what the undo history records of it is taken now.
  viewAtStart_ = CaptureView();
  outcome_ = TOutcome{};
  outcome_.restoreSelection = op_.restoreSelection;
  outcome_.selStart = op_.range.start;
  outcome_.selEnd = op_.range.end;
  thread_ = std::make_unique<CThread>(std::move(worker), host_);
  // Success is preset; only Cancel lowers it to 0, and OperationDone treats anything but 1 as
  // failure.
  thread_->ReturnValue = 1;
  thread_->OnTerminate = [this](CThread& thread) { OperationDone(thread); };
  Canceled = false;
  host_.RunModal(*thread_, op_.caption);
  // The thread object is dropped once RunModal has returned.
  thread_.reset();
}

void Twavefile::Cancel(CThread& thread) {
  Canceled = true;
  // A return value of 0 makes OperationDone drop the outcome, so a cancelled operation changes
  // nothing.
  thread.ReturnValue = 0;
}

bool Twavefile::ReadBlocks(CThread& thread, TStoreReader& reader, TChannelMask mask, bool backward,
                           std::vector<float>& block, TPassProgress& progress, const TBlockConsumer& use) {
  // The block is sized for the store's channel count: its floats divided by channels give the
  // frames per read.
  const int64_t blockFrames = static_cast<int64_t>(block.size()) / reader.Store().Channels();
  for (;;) {
    const int64_t frames = backward ? reader.ReadBackward(mask, block.data(), blockFrames)
                                    : reader.Read(mask, block.data(), blockFrames);
    // An exhausted reader ends the pass successfully. A cancel is noticed only after a read, and
    // that block goes unused.
    if (frames <= 0) return true;
    if (thread.Terminated()) {
      Cancel(thread);
      return false;
    }
    progress.done += frames;
    // Per mille, capped at 1000, and guarded against a total of 0. Example: 2048 of 8192 frames
    // gives 250.
    PostProgress(static_cast<int>(
        std::min<int64_t>(progress.done * 1000 / std::max<int64_t>(progress.total, 1), 1000)));
    if (!use(block.data(), frames)) return true;
  }
}

void Twavefile::OperationDone(CThread& thread) {
  LastElapsedMs = CounterElapsedMs(startTime_);
  host_.CloseProgress();
  Busy = false;
  const bool ok = thread.ReturnValue == 1;
  // A document whose file did not load has no content to show or edit.
  Ready = ok || (op_.code != kOpLoad && op_.code != kOpRecover);
  bool edited = false;  // a new version became current
  switch (op_.code) {
    case kOpLoad:
      if (ok) {
        store_ = std::move(outcome_.store);
        overview_ = std::move(outcome_.overview);
        SyncFormat(*store_);
        SetPeaks(outcome_.channelPeaks);
        Tags = std::move(outcome_.tags);
        metadata_ = std::make_shared<const TMetadata>(std::move(outcome_.metadata));
        markers_ = std::make_shared<const TMarkerList>(std::move(outcome_.markers));
        audioAltered_ = false;
        Bits = outcome_.bits;
        SourceChannels = outcome_.sourceChannels;
        FChannelMask = kAllChannels;
        MarkSaved();
      } else {
        LoadFailed = true;
      }
      if (FOnLoaded) FOnLoaded(*this, ok);
      if (ok && !outcome_.loadWarning.empty()) {
        host_.ShowMessage(TMessageKind::Warning, "Warning", outcome_.loadWarning);
      }
      break;
    case kOpRecover:
      if (ok) {
        InstallRecovered(*outcome_.recovered);
      } else {
        LoadFailed = true;
      }
      if (FOnLoaded) FOnLoaded(*this, ok);
      break;
    case kOpSave:
      // A range save only records its own result. A full save that succeeds makes this version the
      // saved one, and the file now holds every channel the document does.
      if (rangeSave_) rangeSaved_ = ok;
      if (!rangeSave_) {
        Saved = ok;
        if (ok) {
          MarkSaved();
          Modified = false;
          SourceChannels = 0;
        }
      }
      break;
    case kOpAnalysis:
      if (ok && effect_) effect_->AnalysisDone();
      break;
    case kOpMarkersAtSilences:
      if (ok) edited = InstallFoundMarkers();
      break;
    default:
      // A failed or cancelled operation changed nothing: what it built is dropped with the outcome.
      if (ok) {
        // A copy hands back a clipboard but no store. It is not counted as an edit, yet it still
        // restores the selection.
        if (outcome_.clipboard) ClipboardStore = std::move(outcome_.clipboard);
        edited = outcome_.store != nullptr;
        if (outcome_.store) InstallOutcome();
        View().SetSelection(outcome_.restoreSelection, outcome_.selStart, outcome_.selEnd);
      }
      break;
  }
  // Whatever the outcome still holds that was not installed is released here, with the effect.
  outcome_ = TOutcome{};
  effect_.reset();
  if (FOnReady) FOnReady(*this, true);
  // PostProgress skips repeated values, so this 0 is sent only when the last value posted was
  // something else.
  PostProgress(0);
  // Copies, saves and analyses pass edited false: only the journal's state is refreshed.
  if (ok) JournalChanged(edited);
}

void Twavefile::InstallOutcome() {
  // The old rate and channel count are kept for FollowMarkers, since SyncFormat overwrites them.
  const int32_t previousRate = SampleRate;
  const int previousChannels = Channels;
  // The view as it was when the operation started goes with the old version onto the undo stack.
  // The redo stack is cleared because a new branch of history begins.
  SaveStateToStore(viewAtStart_);
  undo_.Push(std::move(store_), op_.undoOperation);
  redo_.Clear();
  store_ = std::move(outcome_.store);
  overview_ = std::move(outcome_.overview);
  // The play reader pointed at the version just moved to the undo stack.
  playReader_.reset();
  SyncFormat(*store_);
  SetPeaks(outcome_.channelPeaks);
  if (OperationAltersAudio()) audioAltered_ = true;
  FollowMarkers(previousRate, previousChannels);
  Modified = true;
  FireAction();
}

std::unique_ptr<TFilter> Twavefile::BeginVersion() {
  // The old version's overview must be in its snapshot file before that version can go onto the
  // undo stack. The worker edits a private copy while painting keeps reading the current overview.
  EnsureSnapshot(*store_, *overview_);
  auto copy = std::make_unique<TFilter>(overview_->Channels());
  copy->CopyOf(*overview_);
  return copy;
}

void Twavefile::FinishVersion(std::unique_ptr<TLargeFile> store, std::unique_ptr<TFilter> overview) {
  // The length is settled before the peaks are read from the store.
  store->UpdateLength();
  PeaksOf(*store, *overview, outcome_.channelPeaks);
  if (journal_) {
    // The samples the journal will name must be on the disk before the journal is: the new version's, and
    // those of the version going onto the undo stack (a freshly opened file's samples are flushed only here,
    // when the first change makes them something to recover). Done here, on the worker, so the
    // user-interface thread never waits for the disk.
    if (op_.code != kOpLoad) {
      store->SyncSources();
      if (store_) store_->SyncSources();
    }
  }
  outcome_.store = std::move(store);
  outcome_.overview = std::move(overview);
}

void Twavefile::PostProgress(int value) {
  // The exchange makes each change of value go out once, even from several threads. Example: 250
  // followed by 250 posts only the first.
  if (lastProgress_.exchange(value) == value) return;
  host_.PostProgress(value);
}

void Twavefile::PrepareRange(TSelection selection) {
  // Range() turns the inclusive selection into [start, end). Without a selection the whole
  // document is used, and no selection is restored afterwards.
  op_.range = selection.has ? selection.Range() : TFrameRange{0, Length};
  op_.code = kOpEffectPass;
  op_.restoreSelection = selection.has;
  op_.reverseRead = false;
}

// ---------------------------------------------------------------- format bookkeeping

void Twavefile::SyncFormat(const TLargeFile& store) {
  DataSize = store.DataSize();
  Channels = static_cast<uint16_t>(store.Channels());
  SampleRate = store.SampleRate();
  Length = store.Length();
  // Example: 88200 frames at 44100 Hz give 2.0 s. A rate of 0 gives 0 instead of dividing by zero.
  Duration = SampleRate > 0 ? static_cast<double>(Length) / SampleRate : 0.0;
}

void Twavefile::SetPeaks(const float channelPeaks[2]) {
  ChannelPeaks[0] = channelPeaks[0];
  ChannelPeaks[1] = channelPeaks[1];
  Peak = std::max(ChannelPeaks[0], ChannelPeaks[1]);
  PeakDb = static_cast<double>(LinearToDb(Peak));
}

// ---------------------------------------------------------------- playback feed

void Twavefile::SetPlayRange(int64_t count, int64_t start) {
  // Each call makes a fresh reader over the current version.
  playReader_ = std::make_unique<TStoreReader>(*store_);
  playReader_->SetRange(count, start);
}

void Twavefile::RewindPlay() {
  // Without a set range, a reader over the whole store is made. Processed output still waiting
  // from before is dropped, so playback restarts cleanly.
  if (!playReader_) playReader_ = std::make_unique<TStoreReader>(*store_);
  playReader_->Seek(TSeekOrigin::RangeStart, 0);
  playOutAt_ = playOutLeft_ = 0;
}

int64_t Twavefile::FillPlayBuffer(float* buffer, int64_t frames) {
  const size_t channels = Channels;
  // The buffer is zeroed first so frames past what is delivered are silent.
  std::fill(buffer, buffer + frames * static_cast<int64_t>(channels), 0.0f);
  int64_t delivered = 0;
  while (delivered < frames) {
    if (playOutLeft_ > 0) {
      // Leftover output is drained before anything new is read. Example: stereo, 8192 floats left
      // and 1000 frames wanted gives n = 1000, leaving 6192.
      const size_t n = std::min(playOutLeft_ / channels, static_cast<size_t>(frames - delivered));
      std::memcpy(buffer + delivered * static_cast<int64_t>(channels), playOut_.data() + playOutAt_,
                  n * channels * sizeof(float));
      playOutAt_ += n * channels;
      playOutLeft_ -= n * channels;
      delivered += static_cast<int64_t>(n);
      if (n == 0) playOutLeft_ = 0;  // a partial frame cannot be played
      continue;
    }
    if (!playReader_) break;
    const int64_t got = playReader_->Read(FChannelMask, playIn_.data(), kBlockFrames);
    // A finished reader ends the fill early, and the shorter count is returned.
    if (got <= 0) break;
    int64_t produced = got;
    if (FOnPlayProcess) {
      // The processor may produce a different number of frames than it took. A negative count is
      // treated as 0, and the loop then reads the next block.
      produced = FOnPlayProcess(playIn_.data(), playOut_.data(), got);
    } else {
      std::memcpy(playOut_.data(), playIn_.data(), static_cast<size_t>(got) * channels * sizeof(float));
    }
    playOutAt_ = 0;
    playOutLeft_ = static_cast<size_t>(std::max<int64_t>(produced, 0)) * channels;
  }
  return delivered;
}

void Twavefile::MakeFloatWaveFormat(uint32_t rate, uint16_t channels, uint16_t bits,
                                    TWaveFormatExtensible& out) {
  // 0xFFFE is WAVE_FORMAT_EXTENSIBLE, and 22 is the size of its extension fields. Example: 2
  // channels at 32 bits give a block align of 8 and 352800 bytes per second at 44100 Hz.
  out.Format.wFormatTag = 0xFFFE;
  out.Format.nChannels = channels;
  out.Format.nSamplesPerSec = rate;
  out.Format.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
  out.Format.nAvgBytesPerSec = rate * out.Format.nBlockAlign;
  out.Format.wBitsPerSample = bits;
  out.Format.cbSize = 22;
  out.wValidBitsPerSample = 32;
  static constexpr uint32_t kMasks[9] = {0, 0x4, 0x3, 0xB, 0x33, 0x3B, 0x3F, 0, 0xFF};
  // Channel counts of 9 and over get a mask of 0.
  out.dwChannelMask = channels < 9 ? kMasks[channels] : 0;
  std::memcpy(out.SubFormat, kSubtypeIeeeFloat, sizeof out.SubFormat);
}

// ---------------------------------------------------------------- writer callbacks

bool Twavefile::AskOptions(TAudioWriter& writer) {
  // Both writer callbacks only pass on to the host: the options dialog, and an error message box.
  return host_.AskWriterOptions(writer);
}

void Twavefile::ShowOpenError(const std::string& message) {
  host_.ShowMessage(TMessageKind::Error, "Error", message);
}

}  // namespace sonvale
