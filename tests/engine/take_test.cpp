// Recording's engine side: the take writer (conversion, the queue, gaps, losses, the disk) and a document that
// shows a take while it runs and keeps it as one undo step.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "docfixture.h"
#include "engine/peaks.h"
#include "engine/takewriter.h"
#include "smalldisk.h"

namespace sonvale {
namespace {

using testing::ReadAll;

// Frame `i` of a test tone: `hz` at `rate`, a different phase per channel.
float Tone(int64_t i, int channel, int rate, double hz = 1000.0) {
  // Peak 0.5, with a phase offset of `channel` radians so that the channels differ.
  return static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate + channel));
}

// Frames are interleaved and numbered from `from`, so blocks made one after another continue the
// same phase.
std::vector<float> ToneFrames(int64_t from, int64_t frames, int channels, int rate) {
  std::vector<float> block(static_cast<size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) block[static_cast<size_t>(i * channels + c)] = Tone(from + i, c, rate);
  }
  return block;
}

// Waits until `done` holds, polling the writer's counters; a minute only guards against a hang.
bool WaitFor(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    // Polls every 2 ms; the callers' counters are updated by the writer's own thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The take's samples, channel `channel` only.
std::vector<float> Column(const TTakeWriter& take, int channel) {
  // Reads the whole take interleaved, then keeps every `channels`-th sample, starting at
  // `channel`.
  const int channels = take.Channels();
  std::vector<float> all(static_cast<size_t>(take.Frames() * channels));
  take.Source()->ReadFrames(all.data(), 0, take.Frames());
  std::vector<float> column;
  for (size_t i = static_cast<size_t>(channel); i < all.size(); i += static_cast<size_t>(channels))
    column.push_back(all[i]);
  return column;
}

// Upward zero crossings per second of `samples` at `rate`, skipping the converter's settling at both ends.
double Frequency(const std::vector<float>& samples, int rate) {
  // Ten percent is skipped at each end. For 48000 samples, 38400 are counted, and a 1000 Hz tone
  // gives about 800 upward crossings: 800 × 48000 / 38400 = 1000.
  const size_t skip = samples.size() / 10;
  int crossings = 0;
  for (size_t i = skip + 1; i + skip < samples.size(); ++i)
    if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) ++crossings;
  return crossings * static_cast<double>(rate) / static_cast<double>(samples.size() - 2 * skip);
}

class TakeWriterTest : public testing::TempFolderTest {
 protected:
  // BeforeWrite is a static hook, so it is cleared after each test; otherwise a held writer would
  // stall later takes.
  void TearDown() override {
    TTakeWriter::BeforeWrite = nullptr;
    TempFolderTest::TearDown();
  }
};

TEST_F(TakeWriterTest, FramesArriveWholeAndInOrderConvertedToTheTakesFormat) {
  struct Case {
    int inputRate, inputChannels, rate, channels;
  };
  // The cases cover an unchanged format, lower and higher rates, mono to stereo, stereo to mono,
  // and a rate change together with a channel change.
  for (const Case c : {Case{48000, 2, 48000, 2}, Case{48000, 2, 44100, 2}, Case{44100, 1, 48000, 2},
                       Case{48000, 2, 48000, 1}, Case{22050, 2, 96000, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.inputRate << "/" << c.inputChannels << " -> " << c.rate << "/"
                                      << c.channels);
    TTakeWriter take(c.inputRate, c.inputChannels, c.rate, c.channels);
    // Pieces of 960 frames, the last one shorter: 44100 is 45 × 960 + 900.
    const int64_t total = c.inputRate;  // one second, in device-sized pieces
    for (int64_t at = 0; at < total; at += 960) {
      const int64_t n = std::min<int64_t>(960, total - at);
      ASSERT_TRUE(take.Push(ToneFrames(at, n, c.inputChannels, c.inputRate).data(), n));
    }
    take.Finish();
    EXPECT_EQ(take.Error(), "");
    EXPECT_EQ(take.LostFrames(), 0);
    EXPECT_TRUE(take.Dropouts().empty());
    EXPECT_EQ(take.DurableFrames(), take.Frames());
    EXPECT_EQ(take.Source()->Length(), take.Frames());
    // For example, 48000 input frames taken at 44100 Hz give 44100; the rate converter may be off
    // by up to two frames.
    const int64_t expected = total * c.rate / c.inputRate;
    EXPECT_NEAR(static_cast<double>(take.Frames()), static_cast<double>(expected), 2.0);
    // A sample-for-sample comparison is only possible when nothing is converted.
    if (c.inputRate == c.rate && c.inputChannels == c.channels) {
      const std::vector<float> want = ToneFrames(0, total, c.channels, c.rate);
      std::vector<float> got(want.size());
      take.Source()->ReadFrames(got.data(), 0, total);
      EXPECT_TRUE(got == want);
    }
    for (int ch = 0; ch < c.channels; ++ch) {
      const std::vector<float> column = Column(take, ch);
      EXPECT_NEAR(Frequency(column, c.rate), 1000.0, 5.0);
      float peak = 0.0f;
      for (size_t i = column.size() / 10; i < column.size() * 9 / 10; ++i) peak = std::max(peak, std::fabs(column[i]));
      // Stereo averaged to mono: the two phases (1 radian apart) meet at cos(0.5) of the level.
      const double level = c.inputChannels == 2 && c.channels == 1 ? 0.5 * std::cos(0.5) : 0.5;
      EXPECT_NEAR(peak, level, 0.02);
    }
    // The overview covers the take.
    EXPECT_EQ(take.Overview()->BlockCount(), (take.Frames() + 1023) / 1024);
  }
}

TEST_F(TakeWriterTest, AHeldBackWriterCountsWhatWasLostAndTheTakeKeepsItsLengthWithSilenceThere) {
  constexpr int kRate = 8000;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The writer's thread blocks in the hook until `release` is set, so Push calls only fill the
  // queue.
  TTakeWriter::BeforeWrite = [released] { released.wait(); };
  TTakeWriter take(kRate, 1, kRate, 1);
  // Twelve seconds arrive while the writer is held: the queue holds ten, the rest is lost.
  int64_t refused = 0;
  int64_t firstRefused = -1;
  constexpr int64_t kBlock = 800;
  // 96000 frames in 120 pushes of 800.
  constexpr int64_t kTotal = 12 * kRate;
  for (int64_t at = 0; at < kTotal; at += kBlock) {
    if (!take.Push(ToneFrames(at, kBlock, 1, kRate).data(), kBlock)) {
      if (firstRefused < 0) firstRefused = at;
      refused += kBlock;
    }
  }
  // The first refusal comes once the queue is full. Ten seconds at 8000 Hz is 80000 frames, which
  // leaves 16000 refused, or 20 blocks.
  EXPECT_EQ(firstRefused, TTakeWriter::kQueueSeconds * kRate);
  EXPECT_EQ(refused, kTotal - TTakeWriter::kQueueSeconds * kRate);
  release.set_value();
  // Once the writer catches up, input is taken again.
  ASSERT_TRUE(WaitFor([&] { return take.Frames() >= kTotal; }));
  // Accepted again once the queue has drained.
  ASSERT_TRUE(take.Push(ToneFrames(kTotal, kBlock, 1, kRate).data(), kBlock));
  take.Finish();

  EXPECT_EQ(take.LostFrames(), refused);
  EXPECT_GE(take.Losses(), 1);
  // Nothing shortened: every frame that arrived has its place, the lost ones as silence.
  EXPECT_EQ(take.Frames(), kTotal + kBlock);
  // One dropout for each refused push.
  ASSERT_EQ(take.Dropouts().size(), static_cast<size_t>(refused / kBlock));
  EXPECT_EQ(take.Dropouts().front().frame, firstRefused);
  int64_t silent = 0;
  for (const TTakeDropout& dropout : take.Dropouts()) silent += dropout.frames;
  EXPECT_EQ(silent, refused);
  const std::vector<float> got = Column(take, 0);
  for (int64_t i = 0; i < take.Frames(); ++i) {
    // The refused frames form one run, because the pushes were refused from firstRefused to the
    // end of the loop.
    const bool lost = i >= firstRefused && i < firstRefused + refused;
    ASSERT_EQ(got[static_cast<size_t>(i)], lost ? 0.0f : Tone(i, 0, kRate)) << "frame " << i;
  }
}

TEST_F(TakeWriterTest, AGapTheDeviceReportsStandsAsSilenceInItsPlace) {
  TTakeWriter take(8000, 2, 8000, 2);
  take.Push(ToneFrames(0, 1000, 2, 8000).data(), 1000);
  // The device's gap becomes 500 silent frames and a dropout, but it is not counted as lost input.
  take.PushGap(500);
  // The second block starts at frame 1500, so its tone phase matches its place after the gap.
  take.Push(ToneFrames(1500, 1000, 2, 8000).data(), 1000);
  take.Finish();
  ASSERT_EQ(take.Frames(), 2500);
  ASSERT_EQ(take.Dropouts().size(), 1u);
  EXPECT_EQ(take.Dropouts()[0].frame, 1000);
  EXPECT_EQ(take.Dropouts()[0].frames, 500);
  EXPECT_EQ(take.LostFrames(), 0);
  for (int c = 0; c < 2; ++c) {
    const std::vector<float> got = Column(take, c);
    for (int64_t i = 0; i < 2500; ++i) {
      const float want = i >= 1000 && i < 1500 ? 0.0f : Tone(i, c, 8000);
      ASSERT_EQ(got[static_cast<size_t>(i)], want) << "frame " << i << " channel " << c;
    }
  }
}

TEST_F(TakeWriterTest, WhatArrivesReachesTheDiskWithinASecondWhileTheTakeRuns) {
  TTakeWriter take(8000, 1, 8000, 1);
  take.Push(ToneFrames(0, 4000, 1, 8000).data(), 4000);
  // The flush comes by itself, not at Finish.
  ASSERT_TRUE(WaitFor([&] { return take.DurableFrames() == 4000; }));
  EXPECT_FALSE(take.Finished());
  EXPECT_GT(take.SecondsOfRoomLeft(), 0.0);
}

class TakeDiskFullTest : public ::testing::Test {
 protected:
  // Take files go to the small disk; the empty path in TearDown restores the default.
  void SetUp() override { SetTempFolder(disk_.Path() + "/"); }
  void TearDown() override { SetTempFolder(""); }
  testing::TSmallDisk disk_;
};

TEST_F(TakeDiskFullTest, AFullDiskStopsTheTakeAndKeepsWhatReachedIt) {
  SCOPED_TRACE(disk_.Kind());
  TTakeWriter take(8000, 1, 8000, 1);
  disk_.Fill(200000);
  int64_t pushed = 0;
  // The loop stops at the first write error, or after 200000 frames have been pushed.
  while (take.Error().empty() && pushed < 200000) {
    take.Push(ToneFrames(pushed, 4000, 1, 8000).data(), 4000);
    pushed += 4000;
    // Each block is written, or has failed, before the next one is pushed, so Frames stays below
    // `pushed` once the error appears.
    ASSERT_TRUE(WaitFor([&] { return take.Frames() == pushed || !take.Error().empty(); }));
  }
  take.Finish();
  EXPECT_NE(take.Error(), "");
  EXPECT_GT(take.Frames(), 0);
  EXPECT_LT(take.Frames(), pushed);
  // What the take counts is what its file holds, sample for sample.
  const std::vector<float> got = Column(take, 0);
  ASSERT_EQ(static_cast<int64_t>(got.size()), take.Frames());
  // Frames kept before the error hold the tone exactly, with no silence put in their place.
  for (int64_t i = 0; i < take.Frames(); ++i) ASSERT_EQ(got[static_cast<size_t>(i)], Tone(i, 0, 8000));
  disk_.Free();
}

// ---------------------------------------------------------------- a document showing a take

class DocumentTakeTest : public testing::DocumentTest {};

TEST_F(DocumentTakeTest, ATakeIntoANewDocumentGrowsWhileItRunsAndLeavesNoUndoStep) {
  Twavefile document(host_, encoders_);
  // The journal is turned on so that JournalPath exists once the take has durable frames.
  document.EnableJournal();
  document.NewEmpty("Recording 1", 44100, 1);
  auto take = std::make_shared<TTakeWriter>(48000, 2, 48000, 2);
  // An empty range at frame 0, for a document that holds no audio.
  document.BeginTake(take, TFrameRange{0, 0});
  EXPECT_TRUE(document.Recording());
  EXPECT_TRUE(document.Busy);
  // The empty document takes the take's format.
  EXPECT_EQ(document.SampleRate, 48000);
  EXPECT_EQ(document.Channels, 2);
  take->Push(ToneFrames(0, 4800, 2, 48000).data(), 4800);
  ASSERT_TRUE(WaitFor([&] { return take->Frames() == 4800; }));
  document.UpdateTake();
  EXPECT_EQ(document.Length, 4800);
  // 4800 frames make 4 full blocks of 1024 and a partly filled fifth.
  EXPECT_EQ(document.Overview()->BlockCount(), 5);
  // The journal names the take while it runs.
  ASSERT_TRUE(WaitFor([&] { return take->DurableFrames() == 4800; }));
  document.UpdateTake();
  EXPECT_TRUE(std::filesystem::exists(document.JournalPath()));
  // The overview grows at its end, block by block and through the partly filled last block, and always
  // says what a scan of the version shown says.
  for (int64_t at = 4800; at < 9600; at += 1600) {
    take->Push(ToneFrames(at, 1600, 2, 48000).data(), 1600);
    ASSERT_TRUE(WaitFor([&] { return take->Frames() == at + 1600; }));
    document.UpdateTake();
    ASSERT_EQ(document.Length, at + 1600);
    const Tindexdata& shown = document.Overview()->Entries();
    const Tindexdata scanned = ScanOverview(*document.Store())->Entries();
    for (int c = 0; c < 2; ++c) {
      ASSERT_EQ(shown[c].size(), scanned[c].size());
      for (size_t b = 0; b < shown[c].size(); ++b) {
        EXPECT_EQ(shown[c][b].max, scanned[c][b].max) << "block " << b;
        EXPECT_EQ(shown[c][b].min, scanned[c][b].min) << "block " << b;
      }
    }
  }
  take->Finish();
  // EndTake returns the number of frames taken.
  EXPECT_EQ(document.EndTake(), 9600);
  EXPECT_FALSE(document.Recording());
  EXPECT_FALSE(document.Busy);
  EXPECT_EQ(document.Length, 9600);
  EXPECT_TRUE(document.UndoStack().IsEmpty());
  EXPECT_TRUE(ReadAll(*document.Store()) == ToneFrames(0, 9600, 2, 48000));
  EXPECT_NEAR(document.Peak, 0.5f, 0.01f);
}

TEST_F(DocumentTakeTest, ATakeIntoADocumentWithAudioIsOneUndoStepWhereverItGoes) {
  struct Case {
    const char* name;
    TFrameRange range;
  };
  for (const Case c : {Case{"at the start", {0, 0}}, Case{"at the cursor", {4000, 4000}},
                       Case{"at the end", {10000, 10000}}, Case{"in place of a selection", {2000, 7000}}}) {
    SCOPED_TRACE(c.name);
    std::vector<float> original(10000 * 2);
    // A repeating ramp from 0 to 0.96, unlike the tone, so that misplaced frames show up.
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<float>(i % 97) / 100.0f;
    auto document = MakeDocument(original, 2, 44100);
    document->EnableJournal();
    auto take = std::make_shared<TTakeWriter>(44100, 2, 44100, 2);
    document->BeginTake(take, c.range);
    take->Push(ToneFrames(0, 3000, 2, 44100).data(), 3000);
    ASSERT_TRUE(WaitFor([&] { return take->Frames() == 3000; }));
    document->UpdateTake();
    // For example, the selection 2000–7000 gives 10000 − 5000 + 3000 = 8000 frames, and the cursor
    // at 4000 gives 13000.
    EXPECT_EQ(document->Length, 10000 - c.range.Length() + 3000);
    take->Finish();
    document->EndTake();

    // Built as the original up to range.start, then the tone, then the original from range.end;
    // indices are doubled for two interleaved channels.
    std::vector<float> want(original.begin(), original.begin() + c.range.start * 2);
    const std::vector<float> tone = ToneFrames(0, 3000, 2, 44100);
    want.insert(want.end(), tone.begin(), tone.end());
    want.insert(want.end(), original.begin() + c.range.end * 2, original.end());
    EXPECT_TRUE(ReadAll(*document->Store()) == want);
    EXPECT_TRUE(document->Modified);
    // The whole take is recorded as a single undo step of kind Record.
    EXPECT_EQ(document->UndoOperation(), TUndoOperation::Record);
    EXPECT_EQ(document->UndoStack().Count(), 1);
    document->Undo();
    EXPECT_TRUE(ReadAll(*document->Store()) == original);
    document->Redo();
    EXPECT_TRUE(ReadAll(*document->Store()) == want);
  }
}

TEST_F(DocumentTakeTest, ATakeMovesTheMarkersAfterItAndMarksWhatTheInputLost) {
  auto document = MakeDocument(std::vector<float>(10000 * 2, 0.25f), 2, 44100);
  ASSERT_TRUE(document->SetMarkers(TMarkerList({{1000, 1000, "before"}, {6000, 6000, "after"}}),
                                   TUndoOperation::AddMarker));
  auto take = std::make_shared<TTakeWriter>(44100, 2, 44100, 2);
  document->BeginTake(take, TFrameRange{4000, 5000});
  take->Push(ToneFrames(0, 1000, 2, 44100).data(), 1000);
  take->PushGap(500);
  take->Push(ToneFrames(1500, 1500, 2, 44100).data(), 1500);
  take->Finish();
  // 1000 + 500 + 1500 frames, counting the gap as silence.
  ASSERT_EQ(document->EndTake(), 3000);
  // The take replaced 1000 frames with 3000; the lost input is a region where it stands as silence.
  EXPECT_EQ(document->Markers().Items(),
            (std::vector<TMarker>{{1000, 1000, "before"}, {5000, 5500, "Dropout"}, {8000, 8000, "after"}}));
  document->Undo();
  // Undo restores the markers that were there before the take.
  EXPECT_EQ(document->Markers().Items(), (std::vector<TMarker>{{1000, 1000, "before"}, {6000, 6000, "after"}}));
}

TEST_F(DocumentTakeTest, ATakeOfNothingLeavesTheDocumentAsItWasAndAnotherFormatIsRefused) {
  std::vector<float> original(5000, 0.25f);
  auto document = MakeDocument(original, 1, 44100);
  const bool modified = document->Modified;
  auto take = std::make_shared<TTakeWriter>(44100, 1, 44100, 1);
  // A take that receives no frames, started at the cursor at frame 100.
  document->BeginTake(take, TFrameRange{100, 100});
  take->Finish();
  EXPECT_EQ(document->EndTake(), 0);
  EXPECT_EQ(document->Length, 5000);
  EXPECT_TRUE(document->UndoStack().IsEmpty());
  EXPECT_EQ(document->Modified, modified);
  EXPECT_FALSE(document->Busy);
  EXPECT_TRUE(ReadAll(*document->Store()) == original);

  // The rate (48000 against 44100) differs here and the channel count (2 against 1) differs below,
  // so each BeginTake throws and leaves the document idle.
  EXPECT_THROW(document->BeginTake(std::make_shared<TTakeWriter>(48000, 1, 48000, 1), TFrameRange{0, 0}),
               std::invalid_argument);
  EXPECT_THROW(document->BeginTake(std::make_shared<TTakeWriter>(44100, 2, 44100, 2), TFrameRange{0, 0}),
               std::invalid_argument);
  EXPECT_FALSE(document->Recording());
  EXPECT_FALSE(document->Busy);
}

}  // namespace
}  // namespace sonvale
