// Twavefile: the metadata as part of each version, and which operations change what the loudness fields
// measured.
#include "engine/wavfile.h"

namespace sonvale {

void Twavefile::SetMetadata(TMetadata metadata) {
  if (Busy || !store_) return;
  if (view_ != nullptr && view_->Playing()) view_->StopPlay();
  AwaitSnapshotWrite();
  // The new version only references the current one's samples, so undo can bring the old metadata back
  // like any other change.
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildExtract(kAllChannels, *store_, TFrameRange{0, Length});
  next->UpdateLength();
  EnsureSnapshot(*store_, *overview_);
  SaveStateToStore(CaptureView());
  undo_.Push(std::move(store_), TUndoOperation::EditTags);
  redo_.Clear();
  store_ = std::move(next);
  playReader_.reset();
  metadata_ = std::make_shared<const TMetadata>(std::move(metadata));
  Modified = true;
  FireAction();
  JournalChanged();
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
