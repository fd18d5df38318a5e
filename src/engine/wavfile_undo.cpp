// Twavefile: undo and redo. A version is a whole store; the overview of each version travels in the store's
// own snapshot file (or, when the disk had no room for it, in memory with the store), so undo never rescans
// audio.
#include "engine/wavfile.h"

namespace sonvale {

TViewGeometry Twavefile::CaptureView() {
  return View().Snapshot();
}

void Twavefile::SaveStateToStore(const TViewGeometry& view) {
  TSavedDocumentState& state = store_->SavedState;
  state.ChannelPeaks[0] = ChannelPeaks[0];
  state.ChannelPeaks[1] = ChannelPeaks[1];
  state.Peak = Peak;
  state.PeakDb = PeakDb;
  state.View = view;
  state.Metadata = metadata_;
  state.Markers = markers_;
  state.AudioAltered = audioAltered_;
}

void Twavefile::RestoreStateFromStore() {
  const TSavedDocumentState& state = store_->SavedState;
  ChannelPeaks[0] = state.ChannelPeaks[0];
  ChannelPeaks[1] = state.ChannelPeaks[1];
  Peak = state.Peak;
  PeakDb = state.PeakDb;
  if (state.Metadata) metadata_ = state.Metadata;
  markers_ = state.Markers ? state.Markers : std::make_shared<const TMarkerList>();
  audioAltered_ = state.AudioAltered;
  View().Restore(state.View);
}

void Twavefile::MarkSaved() {
  savedMark_ = ++lastMark_;
  store_->SavedState.SaveMark = savedMark_;
}

bool Twavefile::CurrentIsSaved() const {
  return savedMark_ != 0 && store_ && store_->SavedState.SaveMark == savedMark_;
}

void Twavefile::FireAction() {
  if (FOnAction) FOnAction(*this, !undo_.IsEmpty(), !redo_.IsEmpty());
}

void Twavefile::ShelveCurrentVersion() {
  AwaitSnapshotWrite();
  try {
    EnsureSnapshot(*store_, *overview_);
  } catch (const std::exception&) {
    // The snapshot file is what the crash journal would recover the overview from; in this run the overview
    // stays with the version instead, so that a full disk never stops undo or redo.
    store_->HeldOverview = std::move(overview_);
  }
}

void Twavefile::ShowVersion(std::unique_ptr<TLargeFile> store) {
  store_ = std::move(store);
  // Set before the reports below, so that what they update (the Save command, the title) sees it.
  Modified = !CurrentIsSaved();
  playReader_.reset();
  SyncFormat(*store_);
  if (store_->HeldOverview) {
    overview_ = std::move(store_->HeldOverview);
  } else {
    if (!overview_) overview_ = std::make_unique<TFilter>(store_->Channels());
    overview_->LoadFromFile(store_->Channels(), store_->SnapshotFileName());
  }
  RestoreStateFromStore();
  if (FOnReady) FOnReady(*this, true);
  PostProgress(0);
  if (FOnAction) FOnAction(*this, !undo_.IsEmpty(), !redo_.IsEmpty());
}

void Twavefile::Undo() {
  if (Busy || undo_.IsEmpty()) return;
  if (view_ != nullptr && view_->Playing()) view_->StopPlay();
  SaveStateToStore(CaptureView());
  ShelveCurrentVersion();
  // The operation between the two versions is the one Redo will do again.
  const TUndoOperation operation = undo_.Operation();
  redo_.Push(std::move(store_), operation);
  ShowVersion(undo_.Pop());
  JournalChanged();
}

void Twavefile::Redo() {
  if (Busy || redo_.IsEmpty()) return;
  if (view_ != nullptr && view_->Playing()) view_->StopPlay();
  SaveStateToStore(CaptureView());
  // The current version's snapshot file normally holds its overview already (it was written when the version
  // went onto a stack, or in the background since it became current).
  ShelveCurrentVersion();
  const TUndoOperation operation = redo_.Operation();
  undo_.Push(std::move(store_), operation);
  ShowVersion(redo_.Pop());
  JournalChanged();
}

}  // namespace sonvale
