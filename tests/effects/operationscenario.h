// Test support for recovery after each operation: the document, the operations the editor's commands run
// (every edit, paste, effect, conversion and tag change) and the history around one, shared by the program
// that is killed after them and the test that makes the same document again to know what must come back.
#pragma once

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "effects/effectcommands.h"
#include "testhost.h"
#include "engine/wavfile.h"

namespace sonvale::testing {

struct TOperationCase {
  std::string name;
  bool stereoOnly = false;
  std::function<void(Twavefile&)> run;
};

// The selection the operations work on, and where pastes go.
inline constexpr TSelection kOperationSelection{true, 4000, 9999};

// Every operation, by a name without spaces (it travels on the child's command line).
inline std::vector<TOperationCase> OperationCases() {
  const TSelection s = kOperationSelection;
  auto paste = [s](TPasteMode mode, TFrameRange at) {
    return [s, mode, at](Twavefile& d) {
      d.Copy(s);
      d.Paste(mode, at);
    };
  };
  auto onChannel = [](TChannelMask mask, std::function<void(Twavefile&)> run) {
    return [mask, run](Twavefile& d) {
      d.FChannelMask = mask;
      run(d);
      d.FChannelMask = kAllChannels;
    };
  };
  std::vector<TOperationCase> cases = {
      {"delete", false, [s](Twavefile& d) { d.DeleteSelection(s); }},
      {"cut", false, [s](Twavefile& d) { d.Cut(s); }},
      {"paste-insert", false, paste(TPasteMode::Insert, {12000, 12000})},
      {"paste-replace", false, paste(TPasteMode::Replace, {12000, 13000})},
      {"paste-overwrite", false, paste(TPasteMode::Overwrite, {12000, 12000})},
      {"paste-mix", false, paste(TPasteMode::Mix, {12000, 12000})},
      {"trim", false, [s](Twavefile& d) { d.Trim(s); }},
      {"trim-silence", false, [](Twavefile& d) { d.TrimSilence(TSelection{}); }},
      {"mute", false, [s](Twavefile& d) { d.Mute(s); }},
      {"mute-right", true, onChannel(2, [s](Twavefile& d) { d.Mute(s); })},
      {"insert-silence", false, [](Twavefile& d) { d.InsertSilence(5000); }},
      {"insert-silence-left", true, onChannel(1, [](Twavefile& d) { d.InsertSilence(5000); })},
      {"delete-left", true, onChannel(1, [s](Twavefile& d) { d.DeleteSelection(s); })},
      {"swap", true, [s](Twavefile& d) { d.SwapChannels(s); }},
      {"convert", false, [](Twavefile& d) { d.ConvertFormat(); }},
      {"tags", false,
       [](Twavefile& d) {
         TMetadata tags;
         tags.Set("TITLE", "Take two");
         tags.pictures.push_back({3, "image/png", "cover", std::vector<unsigned char>(500, 0x33)});
         d.SetMetadata(tags);
       }},
  };
  static constexpr const char* kEffectNames[] = {
      "normalize", "loudness", "volume", "fade-in",    "fade-out", "invert",     "reverse",
      "filter",    "equalize", "smooth", "noise-gate", "limiter",  "compressor", "declick"};
  static_assert(std::size(kEffectNames) == kEffectCommands.size());
  for (const TEffectCommand command : kEffectCommands) {
    cases.push_back({kEffectNames[static_cast<size_t>(command)], false,
                     [s, command](Twavefile& d) { RunEffectCommand(d, command, s); }});
  }
  return cases;
}

// What the host answers: one second of silence to insert, a conversion that changes rate and channels.
inline void AnswerOperationDialogs(TTestHost& host, int channels) {
  host.format = TFormatChoice{48000, channels == 1 ? 2 : 1};
}

// A ready document of `channels` channels: 30000 frames, silent for the first and last 3000, distinct samples
// between, in one source of the temporary folder.
inline std::unique_ptr<Twavefile> MakeOperationDocument(TTestHost& host, TEncManager& encoders, int channels,
                                                        bool journal) {
  constexpr int64_t kFrames = 30000;
  AnswerOperationDialogs(host, channels);
  auto document = std::make_unique<Twavefile>(host, encoders);
  if (journal) document->EnableJournal();
  std::vector<float> samples(static_cast<size_t>(kFrames) * channels, 0.0f);
  for (int64_t f = 3000; f < kFrames - 3000; ++f) {
    for (int c = 0; c < channels; ++c)
      samples[static_cast<size_t>(f * channels + c)] =
          0.8f * static_cast<float>(std::sin(0.01 * static_cast<double>(f) * (c + 1)));
  }
  TSourceRef source = TSampleSource::CreateFile(channels);
  source->Append(samples.data(), kFrames);
  auto store = std::make_unique<TLargeFile>(channels, 44100);
  store->AppendSourceToAll(source);
  store->UpdateLength();
  document->NewFromStore("/music/take two.wav", std::move(store));
  document->SetUndoLimit(20);
  return document;
}

// An edit before the operation, the operation, two edits after it and an undo of the last: the operation's
// version is then on the undo stack, the current one is built on it, and the redo stack holds one more.
inline void RunOperationHistory(Twavefile& d, const TOperationCase& operation) {
  d.DeleteSelection(TSelection{true, 100, 199});
  operation.run(d);
  d.DeleteSelection(TSelection{true, 50, 59});
  d.DeleteSelection(TSelection{true, 10, 19});
  d.Undo();
}

}  // namespace sonvale::testing
