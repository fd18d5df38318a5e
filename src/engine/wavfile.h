// Twavefile: the audio document behind one document window.
//
// It owns the current sample store, the peak overview, the undo and redo stacks, the format and the tags, and
// runs every long operation as a pair: a start method on the user-interface thread (checks, dialogs,
// parameters, caption, operation code) and a worker on a CThread that builds the new version. Ranges are
// [start, end) in frames unless stated; the view's selection end is inclusive.
//
// Threads. Every member belongs to the user-interface thread, with one exception: while an operation runs
// (Busy set, Ready clear) its worker reads the current version (Store(), Overview()), the format fields, the
// channel mask and the operation's parameters, none of which change until the operation is done; it uses the
// objects its start method made for it (the effect, the writer), and writes only the operation's outcome, the
// atomic Canceled flag and its own locals; it reaches the user-interface thread only through the host
// (PostProgress, PostToUi). The worker builds the next version privately (store, overview, peaks) and hands
// it over in the outcome; OperationDone, on the user-interface thread, installs it (undo push, store,
// overview, peaks, events). So the current version is whole and unchanging at every moment, and painting,
// ScanPeaks, the player and any other reader may read it at any time without waiting for a worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "encoders/audiowriter.h"
#include "engine/cache.h"
#include "engine/channelmask.h"
#include "engine/cthread.h"
#include "engine/decoder.h"
#include "engine/documenthost.h"
#include "engine/documentjournal.h"
#include "engine/documentview.h"
#include "engine/effect.h"
#include "encoders/encmanager.h"
#include "engine/framerange.h"
#include "engine/largefile.h"
#include "engine/markeredits.h"
#include "tags/metadata.h"
#include "engine/recovery.h"
#include "engine/savetemps.h"
#include "engine/storereader.h"
#include "engine/undostack.h"
#include "dsp/waveformat.h"

namespace sonvale {

class TTakeWriter;

// Operation codes: which worker runs.
enum TOperationCode : int32_t {
  kOpTwoPassEffect = 1,
  kOpLoad = 2,
  kOpSave = 3,
  kOpSwap = 4,
  kOpCut = 5,
  kOpCopy = 6,
  kOpPaste = 7,
  kOpDelete = 8,
  kOpInsertSilence = 9,
  kOpTrim = 16,
  kOpMute = 17,
  kOpTrimSilence = 18,
  kOpRecover = 19,
  kOpMarkersAtSilences = 20,
  kOpEffectPass = 100,
  kOpAnalysis = 202,
};

// Paste modes: where the clipboard goes.
enum class TPasteMode : int32_t {
  Insert = 1,     // at the start of the range
  Replace = 2,    // in place of [start, end)
  Overwrite = 3,  // over as many frames as the clipboard holds, from start
  Mix = 4         // added to the document from start
};

class Twavefile : private TWriterCallbacks {
 public:
  using TReadyEvent = std::function<void(Twavefile&, bool)>;
  using TActionEvent = std::function<void(Twavefile&, bool canUndo, bool canRedo)>;
  using TLoadedEvent = std::function<void(Twavefile&, bool ok)>;
  // Preview processing: turns `frames` input frames into output frames and returns how many it wrote.
  using TPlayProcess = std::function<int64_t(const float* in, float* out, int64_t frames)>;

  static constexpr int64_t kBlockFrames = 4096;

  // The internal clipboard shared by every document (empty when nothing was copied).
  static std::unique_ptr<TLargeFile> ClipboardStore;
  // Runs on the background thread just before a new version's overview goes to its snapshot file (tests hold
  // the write there to choose what happens first); empty by default.
  static std::function<void()> BeforeSnapshotWrite;

  Twavefile(TDocumentHost& host, const TEncManager& encoders);
  ~Twavefile() override;
  Twavefile(const Twavefile&) = delete;
  Twavefile& operator=(const Twavefile&) = delete;

  // ---- content and format (copies of the store's values, see SyncFormat) ----
  // The current version and its overview; nullptr before the document has content. Readable from any thread
  // (see Threads above); replaced only by the user-interface thread.
  const TLargeFile* Store() const { return store_.get(); }
  const TFilter* Overview() const { return overview_.get(); }
  int32_t SampleRate = 44100;
  uint16_t Channels = 1;
  // The channel count of the file the document was opened from when it had more channels than a document
  // holds and was mixed down to stereo; 0 when the document holds every channel of its file (and after a
  // full save, whose file holds what the document does).
  int32_t SourceChannels = 0;
  int32_t Bits = 32;
  int64_t Length = 0;
  int64_t DataSize = 0;
  double Duration = 0.0;
  float ChannelPeaks[2] = {0.0f, 0.0f};
  float Peak = 0.0f;
  double PeakDb = -90.0;
  TTags Tags;
  std::string FileName;

  // ---- metadata (user-interface thread) ----
  // Every tag field and picture of the document, as read from its file or set since; empty for a new
  // document. The reference stays valid until the metadata is replaced (SetMetadata, undo, redo, a load).
  const TMetadata& Metadata() const { return *metadata_; }
  // Replaces the metadata as an undoable change: a new version that shares every sample with the current
  // one; marks the document modified. Ignored while busy. May throw EDiskWrite as Undo does.
  void SetMetadata(TMetadata metadata);
  // True when an effect changed the samples since the file was opened: the loudness fields (ReplayGain and
  // the like) no longer describe the audio, and saving leaves them out. Edits that only move, remove or
  // insert audio keep it as it was; undo and redo bring back each version's own value.
  bool AudioAltered() const { return audioAltered_; }

  // ---- markers and regions (user-interface thread) ----
  // The current version's markers and regions. The reference stays valid until they are replaced
  // (SetMarkers, any edit that moves audio, undo, redo, a load).
  const TMarkerList& Markers() const { return *markers_; }
  // Replaces the markers as an undoable change named `operation`: a new version that shares every sample
  // with the current one; marks the document modified. Playback goes on. Returns false, changing nothing,
  // while busy, before the document has content, or when `markers` are what it holds already. May throw
  // EDiskWrite as Undo does.
  bool SetMarkers(TMarkerList markers, TUndoOperation operation);

  // ---- state flags ----
  std::atomic<bool> Ready{false};
  std::atomic<bool> Modified{false};
  std::atomic<bool> Saved{true};
  std::atomic<bool> Busy{false};
  std::atomic<bool> Canceled{false};
  std::atomic<bool> LoadFailed{false};
  // Set while no playback of the document runs; the player clears it when it starts and sets it when it
  // halts.
  std::atomic<bool> PlaybackFinished{true};
  TChannelMask FChannelMask = kAllChannels;

  // Milliseconds the last operation took.
  int64_t LastElapsedMs = 0;

  // ---- events ----
  TReadyEvent FOnReady;
  TActionEvent FOnAction;
  TLoadedEvent FOnLoaded;
  TPlayProcess FOnPlayProcess;

  // The view that shows the document, or nullptr; without one the document keeps its own TViewState.
  void SetView(TDocumentView* view) { view_ = view; }
  TDocumentView& View() { return view_ != nullptr ? *view_ : ownView_; }
  TDocumentHost& Host() { return host_; }
  // What an effect made now for this document knows of it: format, peak, host and the document. User-interface
  // thread.
  TEffectContext EffectContext() { return {SampleRate, Channels, Peak, host_, this}; }
  TUndoStack& UndoStack() { return undo_; }
  TUndoStack& RedoStack() { return redo_; }
  void SetUndoLimit(int32_t levels) { undo_.SetLimit(levels); }

  // ---- creation ----
  void NewEmpty(const std::string& fileName, int32_t sampleRate, uint16_t channels);
  // A new document of `store` (complete, UpdateLength done) and its overview; without one the overview is
  // built by reading the store.
  void NewFromStore(const std::string& fileName, std::unique_ptr<TLargeFile> store,
                    std::unique_ptr<TFilter> overview = nullptr);
  void NewFromDocument(const std::string& fileName, Twavefile& other);
  // [start, end) of the selected channels of other; the new document has as many channels as are selected.
  void NewFromRange(const std::string& fileName, Twavefile& other, TFrameRange range, TChannelMask mask);
  // Part `index` (from 0) of the split that AskSplit set up on other.
  void NewFromSplitPart(const std::string& fileName, Twavefile& other, int64_t index);
  // Asks how to split this document; returns the number of parts, 0 when cancelled or impossible.
  int64_t AskSplit();
  int64_t SplitPartLength() const { return splitPartLength_; }

  // ---- crash recovery ----
  // Keeps a journal of this document in the running program's instance folder (TempFolder()) from now on,
  // so that its unsaved state survives a crash: after every change of version the new sample files are
  // flushed to disk on the worker and the journal is rewritten; it is removed when nothing is unsaved and
  // when the document closes. Call once, before the document gets content.
  void EnableJournal();
  bool Journaled() const { return journal_ != nullptr; }
  // The journal file, or "" without one.
  std::string JournalPath() const { return journal_ ? journal_->Path() : std::string(); }
  // Rebuilds entry `index` of a dead program's folder into this new document (operation 19), behind the
  // progress display; the overview is rebuilt from the samples when its snapshot is not usable. Fires
  // FOnLoaded like a load; a document that could not be rebuilt is LoadFailed, and a message says why and
  // that it stays for the next start. The dead program's entry is released once this document's own
  // journal names everything (never without a journal).
  void Recover(TDeadInstance& dead, size_t index);

  // ---- operations ----
  // Decodes the file into this document (operation 2). Ignored while busy.
  void LoadFile(const std::string& fileName);
  // Progress of the running operation in per mille; repeated values are not sent again. Any thread.
  void PostProgress(int value);

  // ---- undo and redo (user-interface thread) ----
  // Undo first writes the current version's overview into its snapshot file unless it is there already (it
  // may still be on its way, on the background thread); when the disk does not take it, the overview stays in
  // memory with the version, and undo goes ahead all the same.
  void Undo();
  void Redo();
  // The operation Undo (Redo) would take back (do again), e.g. Fade In; None when there is nothing to undo
  // (redo) or the operation has no name.
  TUndoOperation UndoOperation() const { return undo_.Operation(); }
  TUndoOperation RedoOperation() const { return redo_.Operation(); }

  // ---- edits: start methods (user-interface thread); selection ends are inclusive ----
  void DeleteSelection(TSelection selection);
  void Trim(TSelection selection);
  void Mute(TSelection selection);
  void InsertSilence(int64_t cursor);
  void SwapChannels(TSelection selection);
  void Copy(TSelection selection);
  void Cut(TSelection selection);
  void Paste(TPasteMode mode, TFrameRange range);

  // ---- effects ----
  enum class TEffectRun { Pass, TwoPass, Analysis };
  // Runs an effect over the selection, or over everything without one: checks the channels, calls Setup,
  // and runs the pass unless the document is empty. Returns whether it ran.
  // `operation` names the change for Undo and Redo (Fade In).
  bool ApplyEffect(std::unique_ptr<TEffect> effect, TEffectRun run, TSelection selection,
                   const std::string& caption, bool reverseRead = false,
                   TUndoOperation operation = TUndoOperation::None);
  // "Convert Audio...": asks for a rate and channel count and converts the whole document.
  void ConvertFormat();
  void TrimSilence(TSelection selection);

  // ---- saving ----
  // Saves under FileName. Returns whether the save started.
  bool Save();
  // Saves under a new name with fresh writer options; keeps the old name and options when the save does not
  // start, fails or is cancelled. Returns whether the save started.
  bool SaveAs(const std::string& fileName);
  // Writes [start, end) to another file, with the markers within it and the document's tags, or `metadata`
  // when given; the document keeps its name, options, Modified and Saved flags.
  // `settings`, when given, is the writer's settings block for a run of range saves: the writer's dialog is
  // asked only when it holds none that fits, and it keeps what was chosen for the next call. `markers`, when
  // given, are the markers the file gets instead (positions from the range's start).
  bool SaveRange(const std::string& fileName, TFrameRange range, const TMetadata* metadata = nullptr,
                 TSettingsBlock* settings = nullptr, const TMarkerList* markers = nullptr);
  // Whether the last SaveRange that started wrote its file (false when it failed or was cancelled).
  bool RangeSaved() const { return rangeSaved_; }

  // ---- markers and regions found in the audio ----
  // Adds a region around each stretch of [the selection, or the whole document] where some channel is louder
  // than `threshold` (linear amplitude, the frame test Trim Silence makes), named "Region 1", "Region 2"...;
  // a silence shorter than `minSilenceFrames` does not part a stretch. A region the list holds already (same
  // start and end) is not added twice. The existing markers stay; the new list is one undo step, installed
  // when the scan is done. Returns whether the scan started.
  bool MarkersAtSilences(float threshold, int64_t minSilenceFrames, TSelection selection);

  // ---- recording (user-interface thread) ----
  // Starts showing `take` in this document: inserted at range.start when the range is empty, in place of
  // [start, end) otherwise, in every channel. A document without content takes the take's rate and channel
  // count; otherwise they must be the document's (std::invalid_argument). The document is Busy until EndTake,
  // so no other operation starts; its journal names the take as far as it is on the disk. Ignored while busy.
  void BeginTake(std::shared_ptr<TTakeWriter> take, TFrameRange range);
  // Shows what the take holds now (the view grows), and rewrites the journal when more of it reached the disk.
  // Call a few times a second while the take runs.
  void UpdateTake();
  // The take is over (its writer finished, or not yet): the version with all of it becomes current and, in a
  // document that had content, one undo step named Record. A take of no frames leaves the document as it
  // was. Returns the frames the take added.
  int64_t EndTake();
  // Whether a take runs in this document (BeginTake .. EndTake).
  bool Recording() const { return take_ != nullptr; }

  // ---- playback feed (user-interface thread) ----
  void SetPlayRange(int64_t count, int64_t start);
  void RewindPlay();
  // Fills `buffer` with up to `frames` frames (Channels per frame) of the play range, the channels outside
  // the mask silent, through FOnPlayProcess when set. Returns the frames delivered; the rest of the buffer is
  // zero.
  int64_t FillPlayBuffer(float* buffer, int64_t frames);

  static void MakeFloatWaveFormat(uint32_t rate, uint16_t channels, uint16_t bits,
                                  TWaveFormatExtensible& out);

 private:
  // What a start method sets up for its worker; unchanged while the worker runs.
  struct TOperation {
    TOperationCode code = kOpLoad;
    TFrameRange range;
    int64_t length = 0;  // silence to insert
    TPasteMode pasteMode = TPasteMode::Insert;
    bool restoreSelection = false;
    bool reverseRead = false;
    int32_t targetRate = 44100;
    uint16_t targetChannels = 1;
    float trimThreshold = 0.0f;  // trim silence, markers at silences
    int64_t minSilenceFrames = 0;  // markers at silences
    int64_t keepFrames = 0;
    TTrimMode trimMode = TTrimMode::Both;
    TChannelMask mask = kAllChannels;  // the channel mask when the operation started
    std::string caption;
    // The operation Undo and Redo name for the version it makes (Delete); None for none.
    TUndoOperation undoOperation = TUndoOperation::None;
    // save: what goes into the finished file's tags (nullptr for none), and the extension naming its format
    std::shared_ptr<const TMetadata> metadata;
    std::string metadataFormat;
    // save: the markers the file gets (already cut to the saved range)
    std::shared_ptr<const TMarkerList> markers;
  };

  // What a worker hands back to OperationDone.
  struct TOutcome {
    // The next version and its overview and peaks; no store when the operation made no new version.
    std::unique_ptr<TLargeFile> store;
    std::unique_ptr<TFilter> overview;
    float channelPeaks[2] = {0.0f, 0.0f};
    // The new content of the internal clipboard (copy, cut).
    std::unique_ptr<TLargeFile> clipboard;
    // How the edit moved the audio (in every channel), for the markers to follow; none for an edit that
    // leaves every frame where it was.
    std::vector<TSplice> splices;
    // The selection to show afterwards: [selStart, selEnd] (end inclusive) when restoreSelection.
    bool restoreSelection = false;
    int64_t selStart = 0;
    int64_t selEnd = 0;
    // load
    TTags tags;
    TMetadata metadata;
    TMarkerList markers;
    int32_t bits = 32;
    int32_t sourceChannels = 0;  // see SourceChannels
    std::string loadWarning;  // what was damaged or repaired in a file that did open
    // recovery
    std::unique_ptr<TRecoveredDocument> recovered;
  };

  // Progress of a pass over `total` frames, carried across the reads of one operation.
  struct TPassProgress {
    int64_t done = 0;
    int64_t total = 1;
  };
  // Called with each block read; false stops the pass early (not a cancel).
  using TBlockConsumer = std::function<bool(const float* block, int64_t frames)>;

  // Records the current version as the one the document's file holds (after a load or a save): undo and
  // redo back to it leave the document unmodified. A new document has no such version.
  void MarkSaved();
  void ForgetSavedVersion() { savedMark_ = 0; }
  // Whether the current version is the one last saved; an edit after undo that clears the redo stack can
  // drop that version for good, and then no version is.
  bool CurrentIsSaved() const;
  // Makes a new current version that shares every sample with the current one, which goes onto the undo
  // stack named `operation`; the caller then changes what the new version carries (metadata, markers).
  void PushSampleSharingVersion(TUndoOperation operation);
  TViewGeometry CaptureView();
  void SaveStateToStore(const TViewGeometry& view);
  void RestoreStateFromStore();
  // Makes a version from a stack the current one, with its overview, peaks and view state.
  void ShowVersion(std::unique_ptr<TLargeFile> store);
  // Readies the current version for a stack: its overview goes into its snapshot file, or stays in memory
  // with it when the disk does not take it (then the current overview is gone until ShowVersion).
  void ShelveCurrentVersion();
  bool CheckChannels();
  void FireAction();
  void SyncFormat(const TLargeFile& store);
  void SetPeaks(const float channelPeaks[2]);
  // Runs the operation set up in op_ behind the host's progress display.
  void RunOperation();
  // An effect pass over the selection, or over everything without one.
  void PrepareRange(TSelection selection);

  // ---- worker side ----
  // Writes the current overview into the current store's snapshot file, so that the store can go onto the
  // undo stack when the next version is installed; returns a private copy of the overview to edit.
  std::unique_ptr<TFilter> BeginVersion();
  // Hands the finished next version to OperationDone, with its peaks worked out here, off the UI thread.
  void FinishVersion(std::unique_ptr<TLargeFile> store, std::unique_ptr<TFilter> overview);
  // Reads the reader's window block by block (backwards when `backward`) into `block`, hands each block to
  // `use`, posts progress and stops when the operation is cancelled. Returns false when cancelled.
  bool ReadBlocks(CThread& thread, TStoreReader& reader, TChannelMask mask, bool backward,
                  std::vector<float>& block, TPassProgress& progress, const TBlockConsumer& use);
  // Marks the operation cancelled (no message).
  void Cancel(CThread& thread);
  // On the user-interface thread: makes the outcome's version current; the old one goes onto the undo stack.
  void InstallOutcome();

  void DeleteWorker(CThread& thread);
  void TrimWorker(CThread& thread);
  void MuteWorker(CThread& thread);
  void InsertSilenceWorker(CThread& thread);
  void SwapWorker(CThread& thread);
  void CopyWorker(CThread& thread);
  void CutWorker(CThread& thread);
  void PasteWorker(CThread& thread);
  // The clipboard converted to `channels` channels at the document's rate (mixed onto the document for
  // Mix), with its overview; false when cancelled.
  bool ConvertClipboard(CThread& thread, const TLargeFile& clip, std::unique_ptr<TLargeFile>& pasted,
                        TFilter& overview);
  void EffectPassWorker(CThread& thread);
  bool AnalysisPass(CThread& thread);
  void AnalysisWorker(CThread& thread);
  void TwoPassWorker(CThread& thread);
  void TrimSilenceWorker(CThread& thread);
  // Markers at silences: the scan, and on the user-interface thread the new list as an undo step (false when
  // it adds nothing).
  void MarkersAtSilencesWorker(CThread& thread);
  bool InstallFoundMarkers();
  void RecoverWorker(CThread& thread);
  // On the user-interface thread: makes the recovered document this one.
  void InstallRecovered(TRecoveredDocument& recovered);
  // Brings the journal up to date after a change of version (removes it when nothing is unsaved). A journal
  // the disk does not take is not an error of the edit: the previous one stays, and a warning says once that
  // unsaved changes are no longer protected; the first journal written after that says they are again.
  // `edited`: the document changed now (not only its journal's state, as after a recovery or a copy), so its
  // last change is now.
  void JournalChanged(bool edited = true);
  // What a journal of this document holds, with `current` as its current version and the undo stack; no redo.
  TJournalDocument JournalDocument(const TJournalVersionRef& current) const;
  // Replaces the journal with `document`; false when the disk refused it (the user is told once).
  bool WriteJournal(const TJournalDocument& document);
  // Writes the overview into the store's snapshot file unless it holds it already.
  void EnsureSnapshot(TLargeFile& store, const TFilter& overview);
  // A journal names the current version's snapshot file; its overview goes there on a thread of its own
  // once the version is current, so that neither the edit nor the user-interface thread waits for it (a
  // ten-hour document's overview is 25 MB). Until it is done, the version and its overview do not change.
  void StartSnapshotWrite();
  // Waits for that write; a write that failed leaves the snapshot to be written again when it is needed.
  // Called before anything replaces or changes the current version or its overview.
  void AwaitSnapshotWrite();

  // TWriterCallbacks
  bool AskOptions(TAudioWriter& writer) override;
  void ShowOpenError(const std::string& message) override;

  CThread::TWorker WorkerFor(int32_t code);
  void OperationDone(CThread& thread);
  void LoadWorker(CThread& thread);
  void SaveWorker(CThread& thread);
  // After a failed or cancelled save: drops the writer and its temporary file.
  void Abandon(const std::string& temporary);
  bool StartSave(const std::string& saveName, bool rangeSave);
  void AdoptFrom(Twavefile& other);
  // Whether the operation just done changed sample values (an effect, muting, a mixing paste), rather than
  // only moving, removing or inserting audio.
  bool OperationAltersAudio() const;
  // Moves the markers as the operation just installed moved the audio (outcome_.splices), and onto the new
  // rate after a conversion.
  void FollowMarkers(int32_t previousRate, int previousChannels);
  // Writes the save's metadata into the finished temporary file; throws std::runtime_error saying so.
  void WriteSaveMetadata(const std::string& temporary) const;
  // Tells the person, once per save, what of `markers` a file of the format `extension` names cannot keep.
  void WarnOfMarkerLoss(const TMarkerList& markers, const std::string& extension);
  // The last steps of every new document: unsaved, ready, all channels, with these tags; fires the events.
  void BecomeNew(const TTags& tags);

  TDocumentHost& host_;
  const TEncManager& encoders_;
  TDocumentView* view_ = nullptr;
  TViewState ownView_;
  TUndoStack undo_;
  TUndoStack redo_;

  std::unique_ptr<TLargeFile> store_;
  std::unique_ptr<TFilter> overview_;
  std::shared_ptr<const TMetadata> metadata_ = std::make_shared<const TMetadata>();
  std::shared_ptr<const TMarkerList> markers_ = std::make_shared<const TMarkerList>();
  bool audioAltered_ = false;
  // The mark the saved version carries in its SavedState (0: no version is the saved one), and the last
  // mark handed out; a fresh mark per save, so a version saved earlier never counts as the latest save.
  uint64_t savedMark_ = 0;
  uint64_t lastMark_ = 0;

  TOperation op_;
  TOutcome outcome_;
  std::unique_ptr<CThread> thread_;
  std::unique_ptr<TEffect> effect_;
  TViewGeometry viewAtStart_{};
  int64_t startTime_ = 0;
  std::atomic<int> lastProgress_{0};

  // save
  TSettingsBlock encoderSettings_;
  std::unique_ptr<TAudioWriter> writer_;
  std::string saveFinalName_;
  std::unique_ptr<TSaveTempRecord> saveRecord_;  // the running save's temporary file, recorded
  bool rangeSave_ = false;
  const TMetadata* rangeMetadata_ = nullptr;  // SaveRange's tags while it starts its save
  const TMarkerList* rangeMarkers_ = nullptr;  // and its markers, when given
  bool rangeSaved_ = false;

  // crash recovery
  std::unique_ptr<TDocumentJournal> journal_;
  bool journalFailed_ = false;  // the last journal write failed and the user was told
  std::future<void> snapshotWrite_;
  TDeadInstance* recoverFrom_ = nullptr;
  size_t recoverIndex_ = 0;
  // wall-clock time of the last change, milliseconds since 1970; a recovered document keeps its journal's
  int64_t lastChangeMs_ = 0;

  // recording: the running take, the version it goes into, and where
  std::shared_ptr<TTakeWriter> take_;
  std::unique_ptr<TLargeFile> takeBase_;  // the version before the take
  std::unique_ptr<TFilter> takeBaseOverview_;
  bool takeIsUndoStep_ = false;  // the document had content: the take becomes an undo step
  TFrameRange takeRange_;
  int64_t takeShown_ = -1;    // frames of the take the current version shows
  int64_t takeJournaled_ = -1;  // frames of the take the journal names
  // A version of takeBase_ with the first `frames` of the take in place of takeRange_.
  std::unique_ptr<TLargeFile> TakeVersion(int64_t frames) const;
  void ShowTake(int64_t frames);
  // The markers after a take of `frames` frames: moved as the take moved the audio, and a region over each
  // dropout.
  void TakeMarkers(int64_t frames);
  void JournalTake(int64_t frames);

  // split
  int64_t splitPartLength_ = 0;
  int64_t splitCount_ = 0;
  bool splitEqualParts_ = false;

  // playback feed: its own reader over the current version
  std::unique_ptr<TStoreReader> playReader_;
  std::vector<float> playIn_;
  std::vector<float> playOut_;
  size_t playOutAt_ = 0;
  size_t playOutLeft_ = 0;
};

}  // namespace sonvale
