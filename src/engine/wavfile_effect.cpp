// Twavefile: the effect drivers (effect pass, analysis pass, two-pass run), format conversion and trim
// silence.
#include <algorithm>
#include <cmath>

#include "engine/decibels.h"
#include "engine/resample.h"
#include "engine/soundstretches.h"
#include "engine/utime.h"
#include "engine/wavfile.h"

namespace sonvale {
namespace {

// An effect may emit up to 192 times its input block.
constexpr int64_t kOutputBlocks = 192;

}  // namespace

// ---------------------------------------------------------------- start methods

bool Twavefile::ApplyEffect(std::unique_ptr<TEffect> effect, TEffectRun run, TSelection selection,
                            const std::string& caption, bool reverseRead, TUndoOperation operation) {
  // Without valid channels the effect is refused and `effect` is destroyed on return, so nothing
  // of the document changes.
  if (!CheckChannels()) return false;
  if (run == TEffectRun::TwoPass) {
    // The measuring effects see the whole document while their dialog is open.
    op_.range.start = 0;
    op_.range.end = Length;
    op_.targetRate = SampleRate;
    op_.targetChannels = Channels;
  } else {
    PrepareRange(selection);
    op_.targetRate = SampleRate;
    op_.targetChannels = Channels;
  }
  // `Setup` is told whether a selection exists. If it fails, or the document is empty, the call
  // returns false before `effect_` or `op_.code` change.
  if (!effect->Setup(selection.has) || Length <= 0) return false;
  if (run == TEffectRun::TwoPass) {
    op_.range = selection.has ? selection.Range() : TFrameRange{0, Length};
    op_.restoreSelection = selection.has;
  }
  // `effect_` takes ownership only once setup has succeeded, so a refused effect never replaces
  // the one held from an earlier run.
  effect_ = std::move(effect);
  op_.reverseRead = reverseRead;
  op_.caption = caption;
  op_.undoOperation = operation;
  // Any `run` that is neither `Pass` nor `TwoPass` becomes `kOpAnalysis`.
  op_.code =
      run == TEffectRun::Pass ? kOpEffectPass : (run == TEffectRun::TwoPass ? kOpTwoPassEffect : kOpAnalysis);
  RunOperation();
  return true;
}

void Twavefile::ConvertFormat() {
  PrepareRange(TSelection{});
  TFormatChoice choice;
  // A cancelled dialog returns before the channel mask or target format is touched.
  if (!host_.AskConvertFormat(choice)) return;
  FChannelMask = kAllChannels;
  op_.targetRate = choice.sampleRate;
  op_.targetChannels = static_cast<uint16_t>(choice.channels);
  // The mask and target format are stored even for an empty document, but no operation runs then.
  if (Length <= 0) return;
  effect_ =
      std::make_unique<TResample>(EffectContext(), SampleRate, op_.targetChannels, op_.targetRate, Channels);
  op_.caption = "Converting Format...";
  op_.undoOperation = TUndoOperation::ConvertAudio;
  RunOperation();
}

void Twavefile::TrimSilence(TSelection selection) {
  if (!CheckChannels()) return;
  // The cursor is moved to one frame before the selection start, clamped at 0, when it lies at or
  // after that start.
  if (View().CursorPos() >= selection.start) View().SetCursorPos(std::max<int64_t>(selection.start - 1, 0));
  TTrimSilenceRequest request;
  if (!host_.AskTrimSilence(request)) return;
  // The text is taken as a time in milliseconds and scaled to frames and rounded. For example, 250
  // ms at 44100 Hz gives 11025 frames to keep; a zero rate keeps 1 frame.
  op_.keepFrames = SampleRate == 0 ? 1
                                   : std::llrint(static_cast<double>(TimeTextToMs(request.keepText)) /
                                                 1000.0 * static_cast<double>(SampleRate));
  // The threshold position is divided by 100 and converted from decibels to power. A position of
  // -4000 gives -40 dB.
  op_.trimThreshold = DbToPower(static_cast<long double>(request.thresholdPosition) / 100.0L);
  op_.trimMode = request.mode;
  op_.range = selection.has ? selection.Range() : TFrameRange{0, Length};
  op_.restoreSelection = selection.has;
  // The trim settings are stored before this check, so an empty document keeps them but runs
  // nothing.
  if (Length <= 0) return;
  op_.caption = "Trimming the Silence...";
  op_.undoOperation = TUndoOperation::TrimSilence;
  op_.code = kOpTrimSilence;
  RunOperation();
}

// ---------------------------------------------------------------- workers

void Twavefile::EffectPassWorker(CThread& thread) {
  const TChannelMask mask = op_.mask;
  const int targetChannels = op_.targetChannels;
  const int64_t start = op_.range.start;
  const int64_t end = op_.range.end;
  const int64_t total = end - start;
  std::vector<float> in(static_cast<size_t>(kBlockFrames) * Channels);
  // `Process` and `Flush` each write into this one buffer, so every call's output must fit
  // `kOutputBlocks` blocks of the target channel count.
  std::vector<float> out(static_cast<size_t>(kBlockFrames * kOutputBlocks) * targetChannels);
  TSourceRef source = TSampleSource::CreateFile(targetChannels);
  // The overview builder is sized for the input's length at the target channel count. The effect
  // may produce more or fewer frames than that.
  auto builder = std::make_unique<TFilter>(TFilter::CreateSized(targetChannels, total * targetChannels));
  // Every batch of output goes both to the new sample source and to the overview builder, which
  // stay in step. Empty batches are ignored.
  auto emit = [&](int64_t frames) {
    if (frames <= 0) return;
    source->Append(out.data(), frames);
    builder->Feed(out.data(), frames * targetChannels);
  };

  TStoreReader reader(*store_);
  reader.SetRange(total, start);
  // For a reverse read the reader starts at the range end, so the effect receives the blocks last
  // first.
  reader.Seek(op_.reverseRead ? TSeekOrigin::RangeEnd : TSeekOrigin::RangeStart, 0);
  TPassProgress progress{0, total};
  const bool finished = ReadBlocks(thread, reader, mask, op_.reverseRead, in, progress,
                                   [&](const float* block, int64_t frames) {
                                     emit(effect_->Process(block, out.data(), frames));
                                     return true;
                                   });
  // A pass that did not finish returns before `BeginVersion`, so no new version is made and
  // `Flush` is never called.
  if (!finished) return;
  // `Flush` hands over what the effect still holds after the last block.
  emit(effect_->Flush(out.data()));
  builder->Finish();

  auto overview = BeginVersion();
  auto next = std::make_unique<TLargeFile>(targetChannels, op_.targetRate);
  const int64_t produced = source->Length();
  // When the channel count is unchanged, only `[start, end)` is replaced, by `produced` frames, in
  // both the overview and the new store. The document grows or shrinks by the difference.
  if (targetChannels == Channels) {
    overview->ReplaceRange(mask, *builder, produced, Length, TFrameRange{start, end},
                           TOverviewMapping::SameChannel);
    next->BuildReplaceRange(mask, *store_, source, TFrameRange{start, end});
  } else {
    // When the channel count changes, the output becomes the whole new document and the builder
    // becomes its overview.
    overview = std::move(builder);
    if (produced > 0) next->AppendSourceToAll(source);
  }
  FinishVersion(std::move(next), std::move(overview));
  PostProgress(0);
  // This is the last produced frame. Start 100 with 50 frames produced gives 149; no output gives
  // start - 1.
  outcome_.selEnd = start + produced - 1;
}

bool Twavefile::AnalysisPass(CThread& thread) {
  std::vector<float> in(static_cast<size_t>(kBlockFrames) * Channels);
  const int64_t total = op_.range.end - op_.range.start;
  TStoreReader reader(*store_);
  reader.SetRange(total, op_.range.start);
  reader.Seek(TSeekOrigin::RangeStart, 0);
  TPassProgress progress{0, total};
  // The analysis always reads forward, whatever `op_.reverseRead` says.
  const bool finished =
      ReadBlocks(thread, reader, op_.mask, false, in, progress, [&](const float* block, int64_t frames) {
        effect_->Analyze(block, frames);
        return true;
      });
  // Progress is reset whether the pass finished or was cancelled.
  PostProgress(0);
  return finished;
}

void Twavefile::AnalysisWorker(CThread& thread) {
  // The result is not needed: an analysis makes no version.
  AnalysisPass(thread);
}

void Twavefile::TwoPassWorker(CThread& thread) {
  // A cancelled analysis skips both `Prepare` and the effect pass. The effect pass then runs over
  // the same `op_.range`.
  if (!AnalysisPass(thread)) return;
  effect_->Prepare();
  EffectPassWorker(thread);
}

void Twavefile::TrimSilenceWorker(CThread& thread) {
  const TChannelMask mask = op_.mask;
  const int channels = Channels;
  const float threshold = op_.trimThreshold;
  std::vector<float> block(static_cast<size_t>(kBlockFrames) * channels);
  const int64_t start = op_.range.start;
  const int64_t end = op_.range.end;
  // One progress counter is shared by the tail search and the head search.
  TPassProgress progress{0, end - start};
  TStoreReader reader(*store_);
  // Counts silent frames from one end of [from, to) inward, up to the first frame that is not silent.
  auto countSilence = [&](int64_t from, int64_t to, bool fromEnd, int64_t& count) {
    count = 0;
    reader.SetRange(to - from, from);
    reader.Seek(fromEnd ? TSeekOrigin::RangeEnd : TSeekOrigin::RangeStart, 0);
    // The callback returns false at the first frame that is not silent, to stop reading there.
    return ReadBlocks(thread, reader, mask, fromEnd, block, progress, [&](const float* frames, int64_t n) {
      for (int64_t i = 0; i < n; ++i) {
        // For a search from the end, each block is walked from its last frame, so `count` grows
        // inward.
        const int64_t f = fromEnd ? n - 1 - i : i;
        if (!FrameIsSilent(frames + f * channels, channels, threshold)) return false;
        ++count;
      }
      return true;
    });
  };

  int64_t removedTail = 0;
  int64_t removedHead = 0;
  int64_t count = 0;
  const bool trimsTail = op_.trimMode == TTrimMode::Trailing || op_.trimMode == TTrimMode::Both;
  const bool trimsHead = op_.trimMode == TTrimMode::Leading || op_.trimMode == TTrimMode::Both;
  if (trimsTail) {
    if (!countSilence(start, end, true, count)) return;
    // The kept amount of silence is subtracted, floored at 0. With 30000 silent frames and 11025
    // kept, 18975 are removed; with 5000 silent frames, none are.
    removedTail = std::max<int64_t>(count - op_.keepFrames, 0);
  }
  const int64_t newEnd = end - removedTail;
  if (trimsHead) {
    // The head search covers only what the tail trim left. For an all-silent range of 100000
    // frames keeping 1000, the tail removes 99000, and the head then counts 1000 and removes none.
    if (!countSilence(start, newEnd, false, count)) return;
    removedHead = std::max<int64_t>(count - op_.keepFrames, 0);
  }
  const int64_t newStart = start + removedHead;

  auto overview = BeginVersion();
  const int selected = SelectedChannelCount(mask, channels);
  TLargeFile kept(selected, SampleRate);
  // Only the selected channels' frames `[newStart, newEnd)` are extracted. They are then pasted
  // over `[start, end)` in a new store.
  kept.BuildExtract(mask, *store_, TFrameRange{newStart, newEnd});
  kept.UpdateLength();
  auto next = std::make_unique<TLargeFile>(channels, SampleRate);
  next->BuildPaste(mask, *store_, kept, TFrameRange{start, end});
  const TFilter nothing(selected);
  // The tail is removed from the overview before the head, because the head's replacement needs
  // the length left after the tail.
  overview->ReplaceRange(mask, nothing, 0, Length, TFrameRange{newEnd, end});
  // Only when every channel is selected does the document get shorter; otherwise the head
  // replacement uses the unchanged `Length`.
  const int64_t lengthAfterTail = AllChannelsSelected(mask, channels) ? Length - removedTail : Length;
  overview->ReplaceRange(mask, nothing, 0, lengthAfterTail, TFrameRange{start, newStart});
  FinishVersion(std::move(next), std::move(overview));
  // The splices are listed in the order of the overview edits, tail first, each removing its count
  // and inserting nothing.
  outcome_.splices = {TSplice{newEnd, removedTail, 0}, TSplice{start, removedHead, 0}};
  // For a range of 1000 to 5000 with 500 frames removed from the tail and 300 from the head, this
  // gives 4200.
  outcome_.selEnd = std::max<int64_t>(end - removedTail - removedHead, 0);
  PostProgress(0);
}

}  // namespace sonvale
