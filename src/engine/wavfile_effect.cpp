// Twavefile: the effect drivers (effect pass, analysis pass, two-pass run), format conversion and trim
// silence.
#include <algorithm>
#include <cmath>

#include "decibels.h"
#include "resample.h"
#include "utime.h"
#include "wavfile.h"

namespace sonvale {
namespace {

// An effect may emit up to 192 times its input block.
constexpr int64_t kOutputBlocks = 192;

}  // namespace

// ---------------------------------------------------------------- start methods

bool Twavefile::ApplyEffect(std::unique_ptr<TEffect> effect, TEffectRun run, bool hasSelection,
                            int64_t selEnd, int64_t selStart, const std::string& caption, bool reverseRead) {
  if (!CheckChannels()) return false;
  if (run == TEffectRun::TwoPass) {
    // The measuring effects see the whole document while their dialog is open.
    RangeStart = 0;
    RangeEnd = Length;
    TargetRate = SampleRate;
    TargetChannels = Channels;
  } else {
    PrepareRange(hasSelection, selEnd, selStart);
    TargetRate = SampleRate;
    TargetChannels = Channels;
  }
  if (!effect->Setup(hasSelection) || Length <= 0) return false;
  if (run == TEffectRun::TwoPass) {
    RangeStart = hasSelection ? selStart : 0;
    RangeEnd = hasSelection ? selEnd + 1 : Length;
    RestoreSelection = hasSelection;
  }
  effect_ = std::move(effect);
  ReverseRead = reverseRead;
  Caption = caption;
  OperationCode =
      run == TEffectRun::Pass ? kOpEffectPass : (run == TEffectRun::TwoPass ? kOpTwoPassEffect : kOpAnalysis);
  RunOperation();
  return true;
}

void Twavefile::ConvertFormat() {
  PrepareRange(false, 0, 0);
  TFormatChoice choice;
  if (!host_.AskConvertFormat(choice)) return;
  FChannelMask = kAllChannels;
  TargetRate = choice.sampleRate;
  TargetChannels = static_cast<uint16_t>(choice.channels);
  if (Length <= 0) return;
  effect_ = std::make_unique<TResample>(EffectContext(), SampleRate, TargetChannels, TargetRate, Channels);
  Caption = "Converting Format...";
  RunOperation();
}

void Twavefile::TrimSilence(bool hasSelection, int64_t selEnd, int64_t selStart) {
  if (!CheckChannels()) return;
  if (View().CursorPos() >= selStart) View().SetCursorPos(std::max<int64_t>(selStart - 1, 0));
  TTrimSilenceRequest request;
  if (!host_.AskTrimSilence(request)) return;
  KeepFrames = SampleRate == 0 ? 1
                               : std::llrint(static_cast<double>(TimeTextToMs(request.keepText)) / 1000.0 *
                                             static_cast<double>(SampleRate));
  TrimThreshold = DbToPower(static_cast<long double>(request.thresholdPosition) / 100.0L);
  TrimMode = request.mode;
  RangeStart = hasSelection ? selStart : 0;
  RangeEnd = hasSelection ? selEnd + 1 : Length;
  RestoreSelection = hasSelection;
  if (Length <= 0) return;
  Caption = "Trimming the Silence...";
  OperationCode = kOpTrimSilence;
  RunOperation();
}

// ---------------------------------------------------------------- workers

void Twavefile::EffectPassWorker(CThread& thread) {
  Ready = false;
  const int64_t length = Length;
  TLargeFile& old = TakeSnapshot();
  const int targetChannels = TargetChannels;
  std::vector<float> in(static_cast<size_t>(kBlockFrames) * Channels);
  std::vector<float> out(static_cast<size_t>(kBlockFrames * kOutputBlocks) * targetChannels);
  TSourceRef source = TSampleSource::CreateFile(targetChannels);
  const int64_t start = RangeStart;
  const int64_t end = RangeEnd;
  const int64_t total = end - start;
  auto builder = std::make_unique<TFilter>(TFilter::CreateSized(targetChannels, total * targetChannels));
  auto emit = [&](int64_t frames) {
    if (frames <= 0) return;
    source->Append(out.data(), frames);
    builder->Feed(out.data(), frames * targetChannels);
  };

  TLargeFile& reader = old;
  reader.SetRange(total, start);
  reader.Seek(ReverseRead ? 2 : 0, 0);
  int64_t done = 0;
  for (;;) {
    const int64_t frames = ReverseRead ? reader.ReadBackward(FChannelMask, in.data(), kBlockFrames)
                                       : reader.Read(FChannelMask, in.data(), kBlockFrames);
    if (frames <= 0) break;
    if (thread.Terminated()) {
      Canceled = true;
      thread.ReturnValue = 0;
      return;
    }
    done += frames;
    PostProgress(static_cast<int>(done * 1000 / std::max<int64_t>(total, 1)));
    emit(effect_->Process(in.data(), out.data(), frames));
  }
  emit(effect_->Flush(out.data()));
  builder->Finish();

  auto next = std::make_unique<TLargeFile>(targetChannels, TargetRate);
  const int64_t produced = source->Length();
  if (targetChannels == Channels) {
    Overview->ReplaceRange(FChannelMask, *builder, produced, length, end, start,
                           TOverviewMapping::SameChannel);
    next->BuildReplaceRange(FChannelMask, old, source, end, start);
  } else {
    Overview = std::move(builder);
    if (produced > 0) next->AppendSourceToAll(source);
  }
  Install(std::move(next));
  ReverseRead = false;
  PostProgress(0);
  RangeEnd = start + produced - 1;
  Ready = true;
  FireAction();
}

bool Twavefile::AnalysisPass(CThread& thread) {
  std::vector<float> in(static_cast<size_t>(kBlockFrames) * Channels);
  const int64_t total = RangeEnd - RangeStart;
  Store->SetRange(total, RangeStart);
  Store->Seek(0, 0);
  int64_t done = 0;
  for (int64_t frames; (frames = Store->Read(FChannelMask, in.data(), kBlockFrames)) > 0;) {
    if (thread.Terminated()) {
      Canceled = true;
      thread.ReturnValue = 0;
      return false;
    }
    done += frames;
    PostProgress(static_cast<int>(done * 1000 / std::max<int64_t>(total, 1)));
    effect_->Analyze(in.data(), frames);
  }
  ReverseRead = false;
  PostProgress(0);
  return true;
}

void Twavefile::AnalysisWorker(CThread& thread) {
  AnalysisPass(thread);
}

void Twavefile::TwoPassWorker(CThread& thread) {
  if (!AnalysisPass(thread)) return;
  effect_->Prepare();
  EffectPassWorker(thread);
}

void Twavefile::TrimSilenceWorker(CThread& thread) {
  const int channels = Channels;
  const float threshold = TrimThreshold;
  auto silent = [&](const float* frame) {
    for (int c = 0; c < channels; ++c) {
      if (std::fabs(frame[c]) > threshold) return false;
    }
    return true;
  };
  std::vector<float> block(static_cast<size_t>(kBlockFrames) * channels);
  const int64_t start = RangeStart;
  const int64_t end = RangeEnd;
  const int64_t total = end - start;
  int64_t done = 0;
  // Counts silent frames from one end of [from, to) inward, up to the first frame that is not silent.
  auto countSilence = [&](int64_t from, int64_t to, bool fromEnd, int64_t& count) {
    count = 0;
    Store->SetRange(to - from, from);
    Store->Seek(fromEnd ? 2 : 0, 0);
    for (;;) {
      const int64_t frames = fromEnd ? Store->ReadBackward(FChannelMask, block.data(), kBlockFrames)
                                     : Store->Read(FChannelMask, block.data(), kBlockFrames);
      if (frames <= 0) return true;
      if (thread.Terminated()) {
        Canceled = true;
        thread.ReturnValue = 0;
        return false;
      }
      done += frames;
      PostProgress(static_cast<int>(std::min<int64_t>(done * 1000 / std::max<int64_t>(total, 1), 1000)));
      for (int64_t i = 0; i < frames; ++i) {
        const int64_t f = fromEnd ? frames - 1 - i : i;
        if (!silent(block.data() + f * channels)) return true;
        ++count;
      }
    }
  };

  int64_t removedTail = 0;
  int64_t removedHead = 0;
  int64_t count = 0;
  if (TrimMode == 2 || TrimMode == 3) {
    if (!countSilence(start, end, true, count)) return;
    removedTail = std::max<int64_t>(count - KeepFrames, 0);
  }
  const int64_t newEnd = end - removedTail;
  if (TrimMode == 1 || TrimMode == 3) {
    if (!countSilence(start, newEnd, false, count)) return;
    removedHead = std::max<int64_t>(count - KeepFrames, 0);
  }
  const int64_t newStart = start + removedHead;

  Ready = false;
  const int64_t length = Length;
  TLargeFile& old = TakeSnapshot();
  const int selected = SelectedChannelCount(FChannelMask, channels);
  TLargeFile kept(selected, SampleRate);
  kept.BuildExtract(FChannelMask, old, newEnd, newStart);
  kept.UpdateLength();
  auto next = std::make_unique<TLargeFile>(channels, SampleRate);
  next->BuildPaste(FChannelMask, old, kept, end, start);
  const TFilter nothing(selected);
  Overview->ReplaceRange(FChannelMask, nothing, 0, length, end, newEnd);
  const int64_t lengthAfterTail = AllChannelsSelected(FChannelMask, channels) ? length - removedTail : length;
  Overview->ReplaceRange(FChannelMask, nothing, 0, lengthAfterTail, newStart, start);
  Install(std::move(next));
  RangeEnd = std::max<int64_t>(end - removedTail - removedHead, 0);
  PostProgress(0);
  Ready = true;
  FireAction();
}

}  // namespace sonvale
