// Test support for the crash journal: the documents and edits that a child process makes (and is killed
// over) and that the recovery test makes again in-process to know what must come back.
#pragma once

#include <unistd.h>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "halveeffect.h"
#include "testhost.h"
#include "engine/wavfile.h"

namespace sonvale::testing {

// A ready stereo document of `frames` frames of distinct samples, in one source of the temporary folder.
inline std::unique_ptr<Twavefile> MakeScenarioDocument(TTestHost& host, TEncManager& encoders, int64_t frames,
                                                       bool journal) {
  auto document = std::make_unique<Twavefile>(host, encoders);
  if (journal) document->EnableJournal();
  std::vector<float> samples(static_cast<size_t>(frames) * 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(std::sin(0.001 * static_cast<double>(i))) * 0.9f;
  TSourceRef source = TSampleSource::CreateFile(2);
  source->Append(samples.data(), frames);
  auto store = std::make_unique<TLargeFile>(2, 44100);
  store->AppendSourceToAll(source);
  store->UpdateLength();
  document->NewFromStore("/music/take one.flac", std::move(store));
  document->SetUndoLimit(20);
  return document;
}

// Sample `frame` of channel `channel` of the take the scenario records: a tone on each channel, apart from
// the scenario document's own audio.
inline float TakeSample(int64_t frame, int channel) {
  return static_cast<float>(0.5 * std::sin(0.01 * static_cast<double>(frame) + channel));
}

// The tags the scenario sets: a title, a custom field and a small cover.
inline TMetadata ScenarioTags() {
  TMetadata tags;
  tags.Set("TITLE", "Take one \xc3\xa9t\xc3\xa9");
  tags.Set("MOOD", "calm");
  tags.pictures.push_back({3, "image/png", "cover", std::vector<unsigned char>(3000, 0x5a)});
  return tags;
}

// The markers the scenario sets before its cut, which removes one, moves one and shortens the region.
inline TMarkerList ScenarioMarkers() {
  return TMarkerList({{200, 200, "intro"}, {75000, 75000, "cut away"}, {90000, 90000, "after"},
                      {60000, 100000, "verse \xc3\xa9"}});
}

// Edits, an effect, new tags and markers, a paste and an undo of it: the current version then has a redo version and
// several undo versions, with sources made by the load, the effect and the cut.
inline void RunScenarioEdits(Twavefile& d) {
  d.DeleteSelection(TSelection{true, 1000, 4999});
  d.ApplyEffect(std::make_unique<THalve>(d.EffectContext()), Twavefile::TEffectRun::Pass,
                TSelection{true, 20000, 60000}, "Halving...");
  d.SetMetadata(ScenarioTags());
  d.SetMarkers(ScenarioMarkers(), TUndoOperation::EditMarkers);
  d.Cut(TSelection{true, 70000, 80000});
  d.Paste(TPasteMode::Insert, TFrameRange{100, 100});
  d.Paste(TPasteMode::Insert, TFrameRange{500, 500});
  d.Undo();
}

// An hour of stereo in 200 segments per channel: pieces of one second of distinct samples and silences.
inline std::unique_ptr<TLargeFile> HourStore() {
  constexpr int64_t kPiece = 44100LL * 3600 / 200;
  static const TSourceRef source = [] {
    std::vector<float> samples(44100 * 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 1.0f + static_cast<float>(i);
    TSourceRef made = TSampleSource::CreateFile(2);
    made->Append(samples.data(), 44100);
    return made;
  }();
  auto store = std::make_unique<TLargeFile>(2, 44100);
  for (int i = 0; i < 200; ++i) {
    for (int ch = 0; ch < 2; ++ch) {
      if (i % 2 == 0) {
        store->AppendSegment(ch, TSegment{kPiece, 0, 0, TLargeFile::CreateSilenceSource(kPiece)});
      } else {
        const int64_t length = 1000 + i;
        store->AppendSegment(ch, TSegment{length, i * 10, ch, source});
        store->AppendSegment(ch, TSegment{kPiece - length, 0, 0, TLargeFile::CreateSilenceSource(kPiece)});
      }
    }
  }
  store->UpdateLength();
  return store;
}

}  // namespace sonvale::testing
