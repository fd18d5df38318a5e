// Twavefile: a recording shown while it runs. The take's file grows on the take writer's thread; the document
// shows a new version of it a few times a second (head of the old version, the take so far, the tail), and its
// journal names the take as far as it is on the disk, so a crash loses at most the last second.
#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "engine/wavfile.h"

#include "engine/takewriter.h"

namespace sonvale {

void Twavefile::BeginTake(std::shared_ptr<TTakeWriter> take, TFrameRange range) {
  if (Busy || take_ || !take) return;
  AwaitSnapshotWrite();
  const bool hasContent = store_ && Length > 0;
  if (hasContent && (take->Rate() != SampleRate || take->Channels() != Channels))
    throw std::invalid_argument("a take must have the document's rate and channel count");
  if (view_ != nullptr && view_->Playing()) view_->StopPlay();
  if (!hasContent) {
    store_ = std::make_unique<TLargeFile>(take->Channels(), take->Rate());
    store_->UpdateLength();
    overview_ = std::make_unique<TFilter>(take->Channels());
    range = {0, 0};
  }
  range.start = std::clamp<int64_t>(range.start, 0, Length);
  range.end = std::clamp<int64_t>(range.end, range.start, Length);
  SaveStateToStore(CaptureView());
  takeBaseOverview_ = std::make_unique<TFilter>(overview_->Channels());
  takeBaseOverview_->CopyOf(*overview_);
  takeIsUndoStep_ = hasContent;
  if (hasContent) {
    // The version before the take is what Undo brings back and what the journal names on the undo stack
    // while the take runs: its samples and overview go to the disk now.
    ShelveCurrentVersion();
    store_->SyncSources();
  }
  store_->HeldOverview.reset();
  takeBase_ = std::move(store_);
  take_ = std::move(take);
  takeRange_ = range;
  takeShown_ = takeJournaled_ = -1;
  Busy = true;
  Modified = true;
  playReader_.reset();
  ShowTake(0);
  JournalTake(0);
  FireAction();
}

void Twavefile::UpdateTake() {
  if (!take_) return;
  const int64_t frames = take_->Frames();
  if (frames != takeShown_) ShowTake(frames);
  const int64_t durable = take_->DurableFrames();
  if (durable != takeJournaled_) JournalTake(durable);
}

int64_t Twavefile::EndTake() {
  if (!take_) return 0;
  const int64_t frames = take_->Frames();
  Busy = false;
  if (frames == 0) {
    // Nothing was recorded: the document is as it was before the take.
    store_ = std::move(takeBase_);
    overview_ = std::move(takeBaseOverview_);
    SyncFormat(*store_);
    RestoreStateFromStore();
    Modified = !CurrentIsSaved();
  } else {
    ShowTake(frames);
    TakeMarkers(frames);
    if (takeIsUndoStep_) {
      undo_.Push(std::move(takeBase_), TUndoOperation::Record);
      redo_.Clear();
    }
    takeBase_.reset();
    takeBaseOverview_.reset();
    Modified = true;
    Saved = false;
  }
  take_.reset();
  takeShown_ = takeJournaled_ = -1;
  playReader_.reset();
  FireAction();
  if (FOnReady) FOnReady(*this, true);
  JournalChanged(frames > 0);
  return frames;
}

void Twavefile::TakeMarkers(int64_t frames) {
  TMarkerList markers =
      Spliced(*markers_, TSplice{takeRange_.start, takeRange_.end - takeRange_.start, frames});
  // Input the take lost stands in it as silence; a marker at each place lets the person find and judge it.
  for (const TTakeDropout& dropout : take_->Dropouts()) {
    const int64_t at = takeRange_.start + std::clamp<int64_t>(dropout.frame, 0, frames);
    markers.Add(TMarker{at, std::min(at + dropout.frames, takeRange_.start + frames), "Dropout"});
  }
  if (!(markers == *markers_)) markers_ = std::make_shared<const TMarkerList>(std::move(markers));
}

std::unique_ptr<TLargeFile> Twavefile::TakeVersion(int64_t frames) const {
  const TLargeFile& base = *takeBase_;
  auto store = std::make_unique<TLargeFile>(base.Channels(), base.SampleRate());
  for (int ch = 0; ch < base.Channels(); ++ch) {
    store->CopyHead(ch, base, takeRange_.start);
    store->AppendSegment(ch, TSegment{frames, 0, ch, take_->Source()});
    store->CopyTail(ch, base, takeRange_.end);
  }
  store->UpdateLength();
  store->SavedState = base.SavedState;
  store->SavedState.SaveMark = 0;
  return store;
}

void Twavefile::ShowTake(int64_t frames) {
  const int64_t blocks = (frames + TFilter::kBlockFrames - 1) / TFilter::kBlockFrames;
  float peaks[2];
  if (takeBase_->Length() == 0) {
    // A take into an empty document is the whole overview: only its end changes, and only that is copied,
    // so an update costs the same after two hours as after two seconds. The last block shown may have grown.
    const int64_t keep = std::max<int64_t>(std::min(overview_->BlockCount(), blocks) - 1, 0);
    std::unique_ptr<TFilter> end = take_->Overview(keep);
    overview_->ReplaceEnd(keep, *end);
    overview_->ReplaceEnd(blocks, TFilter(overview_->Channels()));
    float unused;
    double unusedDb;
    end->GetPeaks(peaks, unused, unusedDb);
  } else {
    std::unique_ptr<TFilter> taken = take_->Overview();
    auto slice = std::make_unique<TFilter>(taken->Channels());
    slice->SliceOf(kAllChannels, *taken, TFrameRange{0, frames});
    overview_ = std::make_unique<TFilter>(takeBaseOverview_->Channels());
    overview_->CopyOf(*takeBaseOverview_);
    overview_->ReplaceRange(kAllChannels, *slice, frames, takeBase_->Length(), takeRange_);
    overview_->PeaksFromBlocks(peaks);
  }
  store_ = TakeVersion(frames);
  playReader_.reset();
  SyncFormat(*store_);
  SetPeaks(peaks);
  takeShown_ = frames;
}

void Twavefile::JournalTake(int64_t frames) {
  takeJournaled_ = frames;
  if (!journal_) return;
  lastChangeMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // A version of what is on the disk; its overview is rebuilt from the samples if it is ever recovered.
  std::unique_ptr<TLargeFile> durable = TakeVersion(frames);
  durable->SavedState.View = CaptureView();
  TJournalDocument document = JournalDocument({durable.get(), durable->SavedState});
  if (takeIsUndoStep_) {
    document.undo.insert(document.undo.begin(),
                         TJournalVersionRef{takeBase_.get(), takeBase_->SavedState, TUndoOperation::Record});
  }
  WriteJournal(document);
}

}  // namespace sonvale
