// Twavefile: snapshots, undo, redo and revert. A version is a whole store; the overview of each version
// travels in the store's own snapshot file, so undo never rescans audio.
#include "wavfile.h"

namespace sonvale {

Twavefile::TViewSnapshot Twavefile::CaptureView() {
  TDocumentView& view = View();
  return {view.HasSelection(), view.SelStart(), view.SelEnd(),        view.CursorPos(),
          view.ViewStart(),    view.ViewEnd(),  view.VisibleLength(), view.VZoom()};
}

void Twavefile::SaveStateToStore() {
  TSavedDocumentState& state = Store->SavedState;
  state.ChannelPeaks[0] = ChannelPeaks[0];
  state.ChannelPeaks[1] = ChannelPeaks[1];
  state.Peak = Peak;
  state.PeakDb = PeakDb;
  // Workers run while the view keeps its state; what it showed was taken when the operation started.
  const TViewSnapshot view = Busy ? viewAtStart_ : CaptureView();
  state.HasSelection = view.hasSelection;
  state.SelStart = view.selStart;
  state.SelEnd = view.selEnd;
  state.CursorPos = view.cursorPos;
  state.ViewStart = view.viewStart;
  state.ViewEnd = view.viewEnd;
  state.VisibleLength = view.visibleLength;
  state.VZoom = view.vZoom;
}

void Twavefile::RestoreStateFromStore() {
  const TSavedDocumentState& state = Store->SavedState;
  ChannelPeaks[0] = state.ChannelPeaks[0];
  ChannelPeaks[1] = state.ChannelPeaks[1];
  Peak = state.Peak;
  PeakDb = state.PeakDb;
  TDocumentView& view = View();
  view.SetViewRange(state.ViewStart, state.ViewEnd, state.VisibleLength);
  view.SetSelection(state.HasSelection, state.SelStart, state.SelEnd);
  view.SetVZoom(state.VZoom);
}

void Twavefile::FireAction() {
  const bool canUndo = !undo_.IsEmpty();
  const bool canRedo = !redo_.IsEmpty();
  host_.PostToUi([this, canUndo, canRedo] {
    if (FOnAction) FOnAction(*this, canUndo, canRedo);
  });
}

TLargeFile& Twavefile::TakeSnapshot() {
  Overview->SaveToFile(Store->SnapshotFileName());
  SaveStateToStore();
  TLargeFile& old = *Store;
  undo_.Push(std::move(Store));
  redo_.Clear();
  snapshotTaken_ = true;
  Modified = true;
  FireAction();
  return old;
}

void Twavefile::Install(std::unique_ptr<TLargeFile> store, bool updatePeaks) {
  store->UpdateLength();
  Store = std::move(store);
  SyncFormat(*Store);
  if (updatePeaks) UpdatePeaks();
}

void Twavefile::ShowVersion(std::unique_ptr<TLargeFile> store) {
  Store = std::move(store);
  SyncFormat(*Store);
  Overview->LoadFromFile(Store->Channels(), Store->SnapshotFileName());
  RestoreStateFromStore();
  if (FOnReady) FOnReady(*this, true);
  PostProgress(0);
  if (FOnAction) FOnAction(*this, !undo_.IsEmpty(), !redo_.IsEmpty());
}

void Twavefile::Undo() {
  if (Busy || undo_.IsEmpty()) return;
  if (view_ != nullptr && view_->Playing()) view_->StopPlay();
  Overview->SaveToFile(Store->SnapshotFileName());
  SaveStateToStore();
  redo_.Push(std::move(Store));
  ShowVersion(undo_.Pop());
  Modified = true;
}

void Twavefile::Redo() {
  if (Busy || redo_.IsEmpty()) return;
  if (view_ != nullptr && view_->Playing()) view_->StopPlay();
  // The current version's snapshot file already holds its overview: it was written when it went onto a stack.
  SaveStateToStore();
  undo_.Push(std::move(Store));
  ShowVersion(redo_.Pop());
  Modified = true;
}

void Twavefile::Revert() {
  if (Busy || undo_.IsEmpty()) return;
  snapshotTaken_ = false;
  ShowVersion(undo_.Pop());  // the partly built version is destroyed
}

}  // namespace sonvale
