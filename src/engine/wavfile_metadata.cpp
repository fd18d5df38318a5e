// Twavefile: the metadata and the markers as part of each version, and which operations change what the
// loudness fields measured.
#include "engine/wavfile.h"

namespace sonvale {

void Twavefile::PushSampleSharingVersion(TUndoOperation operation) {
  AwaitSnapshotWrite();
  // The new version only references the current one's samples, so undo can bring the old state back like
  // any other change.
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildExtract(kAllChannels, *store_, TFrameRange{0, Length});
  next->UpdateLength();
  EnsureSnapshot(*store_, *overview_);
  SaveStateToStore(CaptureView());
  undo_.Push(std::move(store_), operation);
  redo_.Clear();
  store_ = std::move(next);
  // The same frames: playback reads on from the new version.
  if (playReader_) playReader_->Rebind(*store_);
  Modified = true;
}

void Twavefile::SetMetadata(TMetadata metadata) {
  if (Busy || !store_) return;
  PushSampleSharingVersion(TUndoOperation::EditTags);
  metadata_ = std::make_shared<const TMetadata>(std::move(metadata));
  FireAction();
  JournalChanged();
}

bool Twavefile::SetMarkers(TMarkerList markers, TUndoOperation operation) {
  if (Busy || !store_ || markers == *markers_) return false;
  PushSampleSharingVersion(operation);
  markers_ = std::make_shared<const TMarkerList>(std::move(markers));
  FireAction();
  JournalChanged();
  return true;
}

void Twavefile::FollowMarkers(int32_t previousRate, int previousChannels) {
  if (markers_->Empty()) return;
  TMarkerList moved = *markers_;
  // An edit in one channel of two moves no audio the markers stand for: they mark the document's time.
  if (!outcome_.splices.empty() && AllChannelsSelected(op_.mask, previousChannels))
    moved = Spliced(moved, outcome_.splices);
  if (SampleRate != previousRate) moved = Rescaled(moved, previousRate, SampleRate, Length);
  if (!(moved == *markers_)) markers_ = std::make_shared<const TMarkerList>(std::move(moved));
}

bool Twavefile::OperationAltersAudio() const {
  switch (op_.code) {
    case kOpEffectPass:  // effects and format conversion
    case kOpTwoPassEffect:
    case kOpMute:
      return true;
    case kOpPaste:
      return op_.pasteMode == TPasteMode::Mix;
    default:
      return false;
  }
}

}  // namespace sonvale
