// Twavefile: the edit commands (delete, trim, mute, insert silence, swap, copy, cut, paste). Every edit
// builds the next version out of segments of the current one; only converted pastes write new audio.
#include <algorithm>
#include <cmath>

#include "engine/documentlimits.h"
#include "engine/resample.h"
#include "engine/utime.h"
#include "engine/wavfile.h"

namespace sonvale {
namespace {

// What the clipboard must become before it can be pasted as it is.
bool PastesDirectly(const TLargeFile& clip, int32_t rate, TPasteMode mode, int selected) {
  return clip.SampleRate() == rate && mode != TPasteMode::Mix && clip.Channels() == selected;
}

// Whether an edit whose result holds `frames` frames may run; shows the reason when it may not. A double,
// because a typed length may be far beyond any integer type before it is checked.
bool ResultFits(TDocumentHost& host, double frames) {
  // The limit is compared as a double, so a typed length that would overflow any integer type is
  // still caught. Example: a document of 100 frames with 1e30 frames typed gives a sum far above
  // the limit, so the warning shows and the edit does not run.
  if (frames <= static_cast<double>(kMaxDocumentFrames)) return true;
  host.ShowMessage(TMessageKind::Warning, "Warning",
                   "The result would be longer than " + std::to_string(kMaxDocumentFrames) +
                       " samples, the longest document the editor can hold.");
  return false;
}

}  // namespace

bool Twavefile::CheckChannels() {
  // Channels outside `Channels` are not counted, so a mask holding only such bits counts as no
  // selection and shows the warning.
  if (SelectedChannelCount(FChannelMask, Channels) > 0) return true;
  host_.ShowMessage(TMessageKind::Warning, "Warning", "Please select at least one channel to process.");
  return false;
}

// ---------------------------------------------------------------- start methods

void Twavefile::DeleteSelection(TSelection selection) {
  if (!CheckChannels() || Length <= 0) return;
  op_.range = selection.Range();
  // A cursor inside or after the deleted audio moves to just before it.
  if (View().CursorPos() >= selection.start) View().SetCursorPos(std::max<int64_t>(selection.start - 1, 0));
  op_.caption = "Deleting selected...";
  op_.undoOperation = TUndoOperation::Delete;
  op_.code = kOpDelete;
  RunOperation();
}

void Twavefile::Trim(TSelection selection) {
  if (!CheckChannels() || Length <= 0) return;
  op_.range = selection.Range();
  op_.restoreSelection = true;
  op_.caption = "Trimming selected...";
  op_.undoOperation = TUndoOperation::Trim;
  op_.code = kOpTrim;
  RunOperation();
}

void Twavefile::Mute(TSelection selection) {
  if (!CheckChannels() || Length <= 0) return;
  // With no selection the whole document is muted, and there is no selection to restore
  // afterwards.
  op_.range = selection.has ? selection.Range() : TFrameRange{0, Length};
  op_.restoreSelection = selection.has;
  op_.caption = "Muting selected...";
  op_.undoOperation = TUndoOperation::Mute;
  op_.code = kOpMute;
  RunOperation();
}

void Twavefile::InsertSilence(int64_t cursor) {
  if (!CheckChannels()) return;
  TInsertSilenceRequest request;
  if (!host_.AskInsertSilence(request)) return;
  double frames;
  if (request.useTime) {
    frames =
        SampleRate == 0 ? 1.0 : static_cast<double>(TimeTextToMs(request.timeText)) / 1000.0 * SampleRate;
  } else {
    frames = static_cast<double>(TextToInt(request.samplesText));
  }
  // The length is checked before it is rounded, because a huge typed value would overflow the
  // rounding to int64_t.
  if (!ResultFits(host_, static_cast<double>(Length) + frames)) return;
  const int64_t n = std::llrint(frames);
  // A zero or negative count ends the command quietly, after the length check has passed.
  if (n <= 0) return;
  op_.range = {cursor, cursor};
  op_.length = n;
  op_.caption = "Inserting a Pause...";
  op_.undoOperation = TUndoOperation::InsertSilence;
  op_.code = kOpInsertSilence;
  RunOperation();
}

void Twavefile::SwapChannels(TSelection selection) {
  if (!CheckChannels()) return;
  // Swapping needs exactly two selected channels; one or three or more stop here.
  if (SelectedChannelCount(FChannelMask, Channels) != 2) {
    host_.ShowMessage(TMessageKind::Warning, "Warning", "Please select at least two channels to process.");
    return;
  }
  if (Length <= 0) return;
  op_.range = selection.has ? selection.Range() : TFrameRange{0, Length};
  op_.restoreSelection = selection.has;
  op_.caption = "Swapping channels...";
  op_.undoOperation = TUndoOperation::SwapChannels;
  op_.code = kOpSwap;
  RunOperation();
}

void Twavefile::Copy(TSelection selection) {
  if (!CheckChannels() || Length <= 0) return;
  op_.range = selection.Range();
  op_.restoreSelection = true;
  op_.caption = "Copying selected...";
  op_.undoOperation = TUndoOperation::None;
  op_.code = kOpCopy;
  RunOperation();
}

void Twavefile::Cut(TSelection selection) {
  if (!CheckChannels() || Length <= 0) return;
  op_.range = selection.Range();
  op_.caption = "Cutting selected...";
  op_.undoOperation = TUndoOperation::Cut;
  op_.code = kOpCut;
  RunOperation();
}

void Twavefile::Paste(TPasteMode mode, TFrameRange range) {
  if (!CheckChannels()) return;
  if (!ClipboardStore) return;  // nothing to paste changes nothing
  // The clipboard's length at this document's rate (a different rate is converted while pasting), and the
  // part of the document it replaces: nothing when inserting, the range when replacing, and as much as it
  // covers when overwriting or mixing.
  const TLargeFile& clip = *ClipboardStore;
  // A clipboard with no valid rate is counted as it is. Example: 44100 frames recorded at 22050 Hz
  // and pasted into 44100 Hz give ceil(44100 × 44100 / 22050) + 1 = 88201 frames, one above the
  // rounded-up converted length.
  const double pasted =
      clip.SampleRate() == SampleRate || clip.SampleRate() <= 0
          ? static_cast<double>(clip.Length())
          : std::ceil(static_cast<double>(clip.Length()) * SampleRate / clip.SampleRate()) + 1;
  const double from = static_cast<double>(range.start);
  const double to = mode == TPasteMode::Insert
                        ? from
                        : (mode == TPasteMode::Replace ? static_cast<double>(range.end) : from + pasted);
  // Only the document's own frames can be replaced. Example: Length 1000, an overwrite at 900 with
  // 300 pasted frames gives to = 1200, clamped to 1000, so 100 frames are replaced. The result is
  // 1000 − 100 + 300 = 1200 frames.
  const double replaced = std::max(0.0, std::min(to, static_cast<double>(Length)) - from);
  if (!ResultFits(host_, static_cast<double>(Length) - replaced + pasted)) return;
  op_.range = range;
  op_.pasteMode = mode;
  op_.restoreSelection = true;
  op_.caption = "Pasting from internal clipboard...";
  op_.undoOperation = TUndoOperation::Paste;
  op_.code = kOpPaste;
  RunOperation();
}

// ---------------------------------------------------------------- workers

void Twavefile::DeleteWorker(CThread&) {
  const TChannelMask mask = op_.mask;
  auto overview = BeginVersion();
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildDelete(mask, *store_, TFrameRange{op_.range.start, op_.range.end});
  // The old overview part of the range is replaced with an empty filter of length 0. The filter
  // gets at least one channel even when no channel counts as selected.
  overview->ReplaceRange(mask, TFilter(std::max(SelectedChannelCount(mask, Channels), 1)), 0, Length,
                         TFrameRange{op_.range.start, op_.range.end});
  FinishVersion(std::move(next), std::move(overview));
  // As used in these workers, a splice gives the start, the frames removed and the frames added.
  // Here it removes the deleted range and adds nothing.
  outcome_.splices = {TSplice{op_.range.start, op_.range.end - op_.range.start, 0}};
  outcome_.restoreSelection = false;
  outcome_.selStart = op_.range.start;
  // The selection ends one frame before it starts, so nothing stays selected. Example: deleting
  // from 100 gives start 100 and end 99.
  outcome_.selEnd = std::max<int64_t>(op_.range.start - 1, 0);
}

void Twavefile::TrimWorker(CThread&) {
  const TChannelMask mask = op_.mask;
  const int64_t start = op_.range.start;
  const int64_t end = op_.range.end;
  auto overview = BeginVersion();
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  // When every channel is trimmed, only the range remains, so the selection is moved to cover the
  // whole result, 0 to end − start. With only some channels selected, BuildKeepRange is used
  // instead.
  if (AllChannelsSelected(mask, Channels)) {
    next->BuildExtract(mask, *store_, TFrameRange{start, end});
    outcome_.selStart = 0;
    outcome_.selEnd = end - start;
  } else {
    next->BuildKeepRange(mask, *store_, TFrameRange{start, end});
  }
  overview->KeepRange(mask, TFrameRange{start, end});
  FinishVersion(std::move(next), std::move(overview));
  // The tail splice is listed before the head splice. Removing the frames after `end` first leaves
  // frame 0, the start of the head splice, unchanged.
  outcome_.splices = {TSplice{end, Length - end, 0}, TSplice{0, start, 0}};
  outcome_.restoreSelection = true;
}

void Twavefile::MuteWorker(CThread&) {
  const TChannelMask mask = op_.mask;
  auto overview = BeginVersion();
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildInsertSource(mask, *store_, TLargeFile::CreateSilenceSource(op_.range.end - op_.range.start),
                          TFrameRange{op_.range.start, op_.range.end});
  overview->ZeroRange(mask, TFrameRange{op_.range.start, op_.range.end});
  FinishVersion(std::move(next), std::move(overview));
}

void Twavefile::InsertSilenceWorker(CThread&) {
  const TChannelMask mask = op_.mask;
  auto overview = BeginVersion();
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildInsertSource(mask, *store_, TLargeFile::CreateSilenceSource(op_.length),
                          TFrameRange{op_.range.start, op_.range.start});
  // The zeros are added in the overview at the same point and with the same count as the silence
  // in the audio, so the two stay aligned.
  overview->InsertZeros(mask, op_.length, Length, op_.range.start);
  FinishVersion(std::move(next), std::move(overview));
  outcome_.splices = {TSplice{op_.range.start, 0, op_.length}};
  outcome_.restoreSelection = true;
  // The selection ends after the inserted silence. Example: inserting 500 frames at 1000 selects
  // up to 1500.
  outcome_.selEnd = op_.range.start + op_.length;
}

void Twavefile::SwapWorker(CThread&) {
  const TChannelMask mask = op_.mask;
  auto overview = BeginVersion();
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildSwap(mask, *store_, TFrameRange{op_.range.start, op_.range.end});
  overview->SwapBlocks(mask, TFrameRange{op_.range.start, op_.range.end});
  FinishVersion(std::move(next), std::move(overview));
}

void Twavefile::CopyWorker(CThread&) {
  const TChannelMask mask = op_.mask;
  const int selected = SelectedChannelCount(mask, Channels);
  // The clipboard holds only the selected channels, at the document's rate.
  auto clip = std::make_unique<TLargeFile>(selected, SampleRate);
  clip->BuildExtract(mask, *store_, TFrameRange{op_.range.start, op_.range.end});
  clip->UpdateLength();
  TFilter slice(selected);
  slice.SliceOf(mask, *overview_, TFrameRange{op_.range.start, op_.range.end});
  // The clip's overview slice is saved beside it. A direct paste then loads it and does not
  // recompute it from the audio.
  slice.SaveToFile(clip->SnapshotFileName());
  outcome_.clipboard = std::move(clip);
  // In this worker the selection end is kept on the last copied frame, not one past it.
  outcome_.selEnd = op_.range.end - 1;
}

void Twavefile::CutWorker(CThread& thread) {
  // The copy runs first, so the clipboard is taken from the current store_ before DeleteWorker
  // builds and finishes the next version.
  CopyWorker(thread);
  DeleteWorker(thread);
}

bool Twavefile::ConvertClipboard(CThread& thread, const TLargeFile& clip, std::unique_ptr<TLargeFile>& pasted,
                                 TFilter& overview) {
  const TChannelMask mask = op_.mask;
  const int selected = SelectedChannelCount(mask, Channels);
  TSourceRef source = TSampleSource::CreateFile(selected);
  std::unique_ptr<TLargeFile> reference;
  if (op_.pasteMode == TPasteMode::Mix) {
    reference = std::make_unique<TLargeFile>(selected, SampleRate);
    // For Mix, the document's selected channels are gathered into one file that mixInto can read
    // from the paste position.
    reference->BuildSelectChannels(mask, *store_);
    reference->UpdateLength();
  }
  // The converter changes the clipboard's rate and channel count to the document's rate and its
  // selected channel count.
  TResample converter(EffectContext(), clip.SampleRate(), selected, SampleRate, clip.Channels());
  std::vector<float> in(static_cast<size_t>(kBlockFrames) * clip.Channels());
  std::vector<float> out(static_cast<size_t>(converter.MaxOutputFrames()) * selected);
  std::vector<float> mix;
  // mixPosition starts at the paste point and moves one step for each emitted frame, including
  // frames past the document's end.
  int64_t mixPosition = op_.range.start;

  // Adds the document's audio under the pasted audio, clamped to full scale, while the document lasts.
  auto mixInto = [&](float* samples, int64_t frames) {
    mix.resize(static_cast<size_t>(frames) * selected);
    // Near the document's end, ReadAt may return fewer frames than asked for. Frames from
    // `available` onward are left as pasted.
    const int64_t available = reference->ReadAt(kAllChannels, mix.data(), frames, mixPosition);
    for (int64_t f = 0; f < frames; ++f, ++mixPosition) {
      if (f >= available) continue;
      for (int c = 0; c < selected; ++c) {
        float& s = samples[f * selected + c];
        // Example: 0.8 pasted plus 0.5 in the document clamps to 1.0.
        s = std::clamp(s + mix[f * selected + c], -1.0f, 1.0f);
      }
    }
  };
  auto emit = [&](int64_t frames) {
    if (frames <= 0) return;
    if (reference) mixInto(out.data(), frames);
    overview.Feed(out.data(), frames * selected);
    source->Append(out.data(), frames);
  };

  TStoreReader reader(clip);
  TPassProgress progress{0, clip.Length()};
  const bool finished =
      ReadBlocks(thread, reader, kAllChannels, false, in, progress, [&](const float* block, int64_t frames) {
        // Process can return zero frames for a block, and emit then does nothing.
        emit(converter.Process(block, out.data(), frames));
        return true;
      });
  // On cancellation `pasted` is not set, and PasteWorker returns before a new version is begun.
  if (!finished) return false;
  // Flush emits the frames still held in the converter after the last block.
  emit(converter.Flush(out.data()));
  overview.Finish();
  pasted = std::make_unique<TLargeFile>(selected, SampleRate);
  // An empty conversion yields a pasted file of length 0 and nothing is appended to it.
  if (source->Length() > 0) pasted->AppendSourceToAll(source);
  pasted->UpdateLength();
  return true;
}

void Twavefile::PasteWorker(CThread& thread) {
  // The clipboard is only replaced on the user-interface thread, and not while this document is busy.
  const TLargeFile* clip = ClipboardStore.get();
  if (clip == nullptr) return;
  const TChannelMask mask = op_.mask;
  const int selected = SelectedChannelCount(mask, Channels);
  TFilter pastedOverview(selected);
  std::unique_ptr<TLargeFile> converted;
  const TLargeFile* pasted = clip;
  // A direct paste uses the clipboard as it is, with its saved overview. Any rate, mode or channel
  // difference goes through ConvertClipboard.
  if (PastesDirectly(*clip, SampleRate, op_.pasteMode, selected)) {
    pastedOverview.LoadFromFile(selected, clip->SnapshotFileName());
  } else {
    if (!ConvertClipboard(thread, *clip, converted, pastedOverview)) return;
    pasted = converted.get();
  }
  const int64_t pastedLength = pasted->Length();
  const int64_t start = op_.range.start;
  int64_t end = op_.range.end;
  if (op_.pasteMode == TPasteMode::Insert) end = start;
  // Overwrite and Mix cover as many frames as were pasted, so `end` may lie past Length. The
  // document then grows.
  if (op_.pasteMode == TPasteMode::Overwrite || op_.pasteMode == TPasteMode::Mix) end = start + pastedLength;
  auto overview = BeginVersion();
  // The overview is changed with the same range and pasted length that BuildPaste uses next, so
  // the overview and the audio describe the same result.
  overview->ReplaceRange(mask, pastedOverview, pastedLength, Length, TFrameRange{start, end});
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildPaste(mask, *store_, *pasted, TFrameRange{start, end});
  FinishVersion(std::move(next), std::move(overview));
  // Overwriting and mixing leave every frame where it was (audio past the end only lengthens the document).
  if (op_.pasteMode == TPasteMode::Insert || op_.pasteMode == TPasteMode::Replace)
    outcome_.splices = {TSplice{start, end - start, pastedLength}};
  // The selection's end, where the view puts the cursor, is the frame after the pasted audio, so that the
  // next Paste goes right after it; at the end of the document the view keeps it on the last pasted frame.
  outcome_.selEnd = start + pastedLength;
  outcome_.restoreSelection = true;
  PostProgress(0);
}

}  // namespace sonvale
