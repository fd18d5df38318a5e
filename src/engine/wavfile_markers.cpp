// Twavefile: markers and regions found in the audio (Markers at Silences).
#include <algorithm>

#include "engine/soundstretches.h"
#include "engine/wavfile.h"

namespace sonvale {

bool Twavefile::MarkersAtSilences(float threshold, int64_t minSilenceFrames, TSelection selection) {
  // Busy, storeless or empty documents return false with nothing queued.
  if (Busy || !store_ || Length <= 0) return false;
  TFrameRange range = selection.has ? selection.Range() : TFrameRange{0, Length};
  // The range is clamped into the document, with its end no earlier than its start. A selection of
  // 9000 to 12000 in 10000 frames becomes 9000 to 10000.
  range.start = std::clamp<int64_t>(range.start, 0, Length);
  range.end = std::clamp<int64_t>(range.end, range.start, Length);
  if (range.Length() <= 0) return false;
  op_.range = range;
  op_.restoreSelection = selection.has;
  // The silence threshold is carried in the trim-silence field of `op_`.
  op_.trimThreshold = threshold;
  op_.minSilenceFrames = minSilenceFrames;
  op_.caption = "Finding the Silences...";
  op_.undoOperation = TUndoOperation::MarkersAtSilences;
  op_.code = kOpMarkersAtSilences;
  RunOperation();
  return true;
}

void Twavefile::MarkersAtSilencesWorker(CThread& thread) {
  // Markers mark the document's time, so every channel counts whatever the channel mask says.
  std::vector<float> block(static_cast<size_t>(kBlockFrames) * Channels);
  TSoundStretches stretches(Channels, op_.trimThreshold, op_.minSilenceFrames, op_.range.start);
  TStoreReader reader(*store_);
  reader.SetRange(op_.range.Length(), op_.range.start);
  reader.Seek(TSeekOrigin::RangeStart, 0);
  TPassProgress progress{0, op_.range.Length()};
  const bool finished =
      ReadBlocks(thread, reader, kAllChannels, false, block, progress, [&](const float* frames, int64_t n) {
        stretches.Feed(frames, n);
        return true;
      });
  // A cancelled search leaves `outcome_.markers` untouched.
  if (!finished) return;
  // The found regions are added to a copy of the current list, so existing markers stay.
  TMarkerList markers = *markers_;
  int number = 0;
  for (const TFrameRange& found : stretches.Finish()) {
    // The number counts every found range, including skipped ones, so the third range found is
    // named "Region 3" even when the second already existed.
    ++number;
    // A found range counts as known only when an existing marker has exactly the same start and
    // end.
    const bool known = std::any_of(markers.begin(), markers.end(), [&](const TMarker& marker) {
      return marker.start == found.start && marker.end == found.end;
    });
    if (!known) markers.Add({found.start, found.end, "Region " + std::to_string(number)});
  }
  outcome_.markers = std::move(markers);
  PostProgress(0);
}

bool Twavefile::InstallFoundMarkers() {
  // When the search added nothing, no undo version is pushed and false is returned.
  if (outcome_.markers == *markers_) return false;
  // The version is pushed before the markers change, so undo brings back the list held until now.
  PushSampleSharingVersion(op_.undoOperation);
  markers_ = std::make_shared<const TMarkerList>(std::move(outcome_.markers));
  FireAction();
  return true;
}

}  // namespace sonvale
