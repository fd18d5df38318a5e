// Twavefile: the edit commands (delete, trim, mute, insert silence, swap, copy, cut, paste). Every edit
// builds the next version out of segments of the current one; only converted pastes write new audio.
#include <algorithm>
#include <cmath>

#include "documentlimits.h"
#include "resample.h"
#include "utime.h"
#include "wavfile.h"

namespace sonvale {
namespace {

// What the clipboard must become before it can be pasted as it is.
bool PastesDirectly(const TLargeFile& clip, int32_t rate, int64_t mode, int selected) {
  return clip.SampleRate() == rate && mode != 4 && clip.Channels() == selected;
}

// Whether an edit whose result holds `frames` frames may run; shows the reason when it may not. A double,
// because a typed length may be far beyond any integer type before it is checked.
bool ResultFits(TDocumentHost& host, double frames) {
  if (frames <= static_cast<double>(kMaxDocumentFrames)) return true;
  host.ShowMessage(TMessageKind::Warning, "Warning",
                   "The result would be longer than " + std::to_string(kMaxDocumentFrames) +
                       " samples, the longest document the editor can hold.");
  return false;
}

}  // namespace

bool Twavefile::CheckChannels() {
  if (SelectedChannelCount(FChannelMask, Channels) > 0) return true;
  host_.ShowMessage(TMessageKind::Warning, "Warning", "Please select at least one channel to process.");
  return false;
}

// ---------------------------------------------------------------- start methods

void Twavefile::DeleteSelection(int64_t selEnd, int64_t selStart) {
  if (!CheckChannels() || Length <= 0) return;
  RangeStart = selStart;
  RangeEnd = selEnd + 1;
  // A cursor inside or after the deleted audio moves to just before it.
  if (View().CursorPos() >= selStart) View().SetCursorPos(std::max<int64_t>(selStart - 1, 0));
  Caption = "Deleting selected...";
  OperationCode = kOpDelete;
  RunOperation();
}

void Twavefile::Trim(int64_t selEnd, int64_t selStart) {
  if (!CheckChannels() || Length <= 0) return;
  RangeStart = selStart;
  RangeEnd = selEnd + 1;
  RestoreSelection = true;
  Caption = "Trimming selected...";
  OperationCode = kOpTrim;
  RunOperation();
}

void Twavefile::Mute(bool hasSelection, int64_t selEnd, int64_t selStart) {
  if (!CheckChannels() || Length <= 0) return;
  RangeStart = hasSelection ? selStart : 0;
  RangeEnd = hasSelection ? selEnd + 1 : Length;
  RestoreSelection = hasSelection;
  Caption = "Muting selected...";
  OperationCode = kOpMute;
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
  if (!ResultFits(host_, static_cast<double>(Length) + frames)) return;
  const int64_t n = std::llrint(frames);
  if (n <= 0) return;
  RangeStart = RangeEnd = cursor;
  OperationLength = n;
  Caption = "Inserting a Pause...";
  OperationCode = kOpInsertSilence;
  RunOperation();
}

void Twavefile::SwapChannels(bool hasSelection, int64_t selEnd, int64_t selStart) {
  if (!CheckChannels()) return;
  if (SelectedChannelCount(FChannelMask, Channels) != 2) {
    host_.ShowMessage(TMessageKind::Warning, "Warning", "Please select at least two channels to process.");
    return;
  }
  if (Length <= 0) return;
  RangeStart = hasSelection ? selStart : 0;
  RangeEnd = hasSelection ? selEnd + 1 : Length;
  RestoreSelection = hasSelection;
  Caption = "Swapping channels...";
  OperationCode = kOpSwap;
  RunOperation();
}

void Twavefile::Copy(int64_t selEnd, int64_t selStart) {
  if (!CheckChannels() || Length <= 0) return;
  RangeStart = selStart;
  RangeEnd = selEnd + 1;
  RestoreSelection = true;
  Caption = "Copying selected...";
  OperationCode = kOpCopy;
  RunOperation();
}

void Twavefile::Cut(int64_t selEnd, int64_t selStart) {
  if (!CheckChannels() || Length <= 0) return;
  RangeStart = selStart;
  RangeEnd = selEnd + 1;
  Caption = "Cutting selected...";
  OperationCode = kOpCut;
  RunOperation();
}

void Twavefile::Paste(int64_t mode, int64_t end, int64_t start) {
  if (!CheckChannels()) return;
  if (!ClipboardStore) return;  // nothing to paste changes nothing
  // The clipboard's length at this document's rate (a different rate is converted while pasting), and the
  // part of the document it replaces: nothing when inserting, the range when replacing, and as much as it
  // covers when overwriting or mixing.
  const TLargeFile& clip = *ClipboardStore;
  const double pasted =
      clip.SampleRate() == SampleRate || clip.SampleRate() <= 0
          ? static_cast<double>(clip.Length())
          : std::ceil(static_cast<double>(clip.Length()) * SampleRate / clip.SampleRate()) + 1;
  const double from = static_cast<double>(start);
  const double to = mode == 1 ? from : (mode == 2 ? static_cast<double>(end) : from + pasted);
  const double replaced = std::max(0.0, std::min(to, static_cast<double>(Length)) - from);
  if (!ResultFits(host_, static_cast<double>(Length) - replaced + pasted)) return;
  RangeStart = start;
  RangeEnd = end;
  PasteMode = mode;
  RestoreSelection = true;
  Caption = "Pasting from internal clipboard...";
  OperationCode = kOpPaste;
  RunOperation();
}

// ---------------------------------------------------------------- workers

void Twavefile::DeleteWorker(CThread&) {
  Ready = false;
  const int64_t length = Length;
  TLargeFile& old = TakeSnapshot();
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildDelete(FChannelMask, old, RangeEnd, RangeStart);
  Overview->ReplaceRange(FChannelMask, TFilter(std::max(SelectedChannelCount(FChannelMask, Channels), 1)), 0,
                         length, RangeEnd, RangeStart);
  Install(std::move(next));
  RestoreSelection = false;
  RangeEnd = std::max<int64_t>(RangeStart - 1, 0);
  Ready = true;
  FireAction();
}

void Twavefile::TrimWorker(CThread&) {
  Ready = false;
  TLargeFile& old = TakeSnapshot();
  std::unique_ptr<TLargeFile> next;
  const int64_t start = RangeStart;
  const int64_t end = RangeEnd;
  if (AllChannelsSelected(FChannelMask, Channels)) {
    next = std::make_unique<TLargeFile>(Channels, SampleRate);
    next->BuildExtract(FChannelMask, old, end, start);
    RangeStart = 0;
    RangeEnd = end - start;
  } else {
    next = std::make_unique<TLargeFile>(Channels, SampleRate);
    next->BuildKeepRange(FChannelMask, old, end, start);
  }
  Overview->KeepRange(FChannelMask, end, start);
  Install(std::move(next));
  RestoreSelection = true;
  Ready = true;
  FireAction();
}

void Twavefile::MuteWorker(CThread&) {
  Ready = false;
  TLargeFile& old = TakeSnapshot();
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildInsertSource(FChannelMask, old, TLargeFile::CreateSilenceSource(RangeEnd - RangeStart), RangeEnd,
                          RangeStart);
  Overview->ZeroRange(FChannelMask, RangeEnd, RangeStart);
  Install(std::move(next));
  Ready = true;
  FireAction();
}

void Twavefile::InsertSilenceWorker(CThread&) {
  Ready = false;
  const int64_t length = Length;
  TLargeFile& old = TakeSnapshot();
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildInsertSource(FChannelMask, old, TLargeFile::CreateSilenceSource(OperationLength), RangeStart,
                          RangeStart);
  Overview->InsertZeros(FChannelMask, OperationLength, length, RangeStart);
  Install(std::move(next), /*updatePeaks=*/false);
  RestoreSelection = true;
  RangeEnd = RangeStart + OperationLength;
  Ready = true;
  FireAction();
}

void Twavefile::SwapWorker(CThread&) {
  Ready = false;
  TLargeFile& old = TakeSnapshot();
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildSwap(FChannelMask, old, RangeEnd, RangeStart);
  Overview->SwapBlocks(FChannelMask, RangeEnd, RangeStart);
  Install(std::move(next));
  Ready = true;
  FireAction();
}

void Twavefile::CopyWorker(CThread&) {
  Ready = false;
  ClipboardStore.reset();
  const int selected = SelectedChannelCount(FChannelMask, Channels);
  auto clip = std::make_unique<TLargeFile>(selected, SampleRate);
  clip->BuildExtract(FChannelMask, *Store, RangeEnd, RangeStart);
  clip->UpdateLength();
  TFilter slice(selected);
  slice.SliceOf(FChannelMask, *Overview, RangeEnd, RangeStart);
  slice.SaveToFile(clip->SnapshotFileName());
  RangeEnd -= 1;
  ClipboardStore = std::move(clip);
  Ready = true;
}

void Twavefile::CutWorker(CThread& thread) {
  CopyWorker(thread);
  RangeEnd += 1;
  DeleteWorker(thread);
}

bool Twavefile::ConvertClipboard(CThread& thread, const TLargeFile& old, std::unique_ptr<TLargeFile>& pasted,
                                 TFilter& overview) {
  TLargeFile& clip = *ClipboardStore;
  const int selected = SelectedChannelCount(FChannelMask, Channels);
  TSourceRef source = TSampleSource::CreateFile(selected);
  std::unique_ptr<TLargeFile> reference;
  if (PasteMode == 4) {
    reference = std::make_unique<TLargeFile>(selected, SampleRate);
    reference->BuildSelectChannels(FChannelMask, old);
    reference->UpdateLength();
  }
  TResample converter(*this, clip.SampleRate(), selected, SampleRate, clip.Channels());
  std::vector<float> in(static_cast<size_t>(kBlockFrames) * clip.Channels());
  std::vector<float> out(static_cast<size_t>(converter.MaxOutputFrames()) * selected);
  std::vector<float> mix;
  int64_t mixPosition = RangeStart;

  // Adds the document's audio under the pasted audio, clamped to full scale, while the document lasts.
  auto mixInto = [&](float* samples, int64_t frames) {
    mix.resize(static_cast<size_t>(frames) * selected);
    const int64_t available = reference->ReadAt(kAllChannels, mix.data(), frames, mixPosition);
    for (int64_t f = 0; f < frames; ++f, ++mixPosition) {
      if (f >= available) continue;
      for (int c = 0; c < selected; ++c) {
        float& s = samples[f * selected + c];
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

  const int64_t clipLength = clip.Length();
  clip.SetRange(clipLength, 0);
  clip.Seek(0, 0);
  int64_t done = 0;
  for (int64_t frames; (frames = clip.Read(kAllChannels, in.data(), kBlockFrames)) > 0;) {
    if (thread.Terminated()) {
      Canceled = true;
      thread.ReturnValue = 0;
      return false;
    }
    done += frames;
    PostProgress(static_cast<int>(done * 1000 / std::max<int64_t>(clipLength, 1)));
    emit(converter.Process(in.data(), out.data(), frames));
  }
  emit(converter.Flush(out.data()));
  overview.Finish();
  pasted = std::make_unique<TLargeFile>(selected, SampleRate);
  if (source->Length() > 0) pasted->AppendSourceToAll(source);
  pasted->UpdateLength();
  return true;
}

void Twavefile::PasteWorker(CThread& thread) {
  if (!ClipboardStore) return;
  Ready = false;
  const int64_t length = Length;
  TLargeFile& old = TakeSnapshot();
  const int selected = SelectedChannelCount(FChannelMask, Channels);
  TFilter pastedOverview(selected);
  std::unique_ptr<TLargeFile> converted;
  const TLargeFile* pasted = ClipboardStore.get();
  if (PastesDirectly(*ClipboardStore, SampleRate, PasteMode, selected)) {
    pastedOverview.LoadFromFile(selected, ClipboardStore->SnapshotFileName());
  } else {
    if (!ConvertClipboard(thread, old, converted, pastedOverview)) return;
    pasted = converted.get();
  }
  const int64_t pastedLength = pasted->Length();
  int64_t start = RangeStart;
  int64_t end = RangeEnd;
  if (PasteMode == 1) end = start;
  if (PasteMode == 3 || PasteMode == 4) end = start + pastedLength;
  Overview->ReplaceRange(FChannelMask, pastedOverview, pastedLength, length, end, start);
  auto next = std::make_unique<TLargeFile>(Channels, SampleRate);
  next->BuildPaste(FChannelMask, old, *pasted, end, start);
  Install(std::move(next));
  RangeEnd = start + pastedLength;
  RestoreSelection = true;
  PostProgress(0);
  Ready = true;
  FireAction();
}

}  // namespace sonvale
