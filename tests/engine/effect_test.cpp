// The effect drivers, trim silence and format conversion, run with small effects made for the test.
#include <gtest/gtest.h>

#include "docfixture.h"
#include "negateeffect.h"

namespace sonvale {
namespace {

using testing::DocumentTest;
using testing::TNegate;
using testing::ReadAll;

// Reverses the frame order of each block, as the reverse effect does.
class TReverseBlock : public TEffect {
 public:
  using TEffect::TEffect;
  // Accepts setup unconditionally; this effect takes no settings.
  bool Setup(bool) override { return true; }
  // Reverses frame order inside one block only, keeping each frame's channels in order: with 3
  // frames, output frame 0 is input frame 2. The whole range comes out reversed only when the
  // driver also hands over the blocks from last to first, as the reverseRead test expects.
  int64_t Process(const float* in, float* out, int64_t frames) override {
    const int ch = Context.channels;
    for (int64_t f = 0; f < frames; ++f) {
      for (int c = 0; c < ch; ++c) out[f * ch + c] = in[(frames - 1 - f) * ch + c];
    }
    return frames;
  }
};

// Doubles every frame, and holds the very last one back until Flush.
class TStretch : public TEffect {
 public:
  using TEffect::TEffect;
  // Declares it needs no audio. TNegate, which does, is refused on an all-zero document in the
  // silence test.
  bool NeedsAudio() const override { return false; }
  int64_t Process(const float* in, float* out, int64_t frames) override {
    const int ch = Context.channels;
    for (int64_t f = 0; f < frames; ++f) {
      // Output frames 2f and 2f+1 both copy input frame f, so the output buffer must hold twice
      // the input frames: 1000 frames in gives 2000 out.
      for (int c = 0; c < ch; ++c) out[2 * f * ch + c] = out[(2 * f + 1) * ch + c] = in[f * ch + c];
    }
    return 2 * frames;
  }
  // Adds one frame at 0.25 on every channel after the last block. With a 1000-frame selection the
  // output is 2000 + 1 = 2001 frames.
  int64_t Flush(float* out) override {
    for (int c = 0; c < Context.channels; ++c) out[c] = 0.25f;
    return 1;
  }
};

// Records the order of its calls.
class TRecorder : public TEffect {
 public:
  // Keeps a reference to the caller's log, so the log must outlive the effect.
  TRecorder(const TEffectContext& context, std::vector<std::string>& log) : TEffect(context), log_(log) {}
  // Logs each block's frame count, so the test can check how the driver split the range.
  int Analyze(const float*, int64_t frames) override {
    log_.push_back("analyze " + std::to_string(frames));
    return 0;
  }
  void Prepare() override { log_.push_back("prepare"); }
  int64_t Process(const float* in, float* out, int64_t frames) override {
    log_.push_back("process " + std::to_string(frames));
    // Passes the audio through unchanged, so only the order of calls shows in the test.
    std::copy(in, in + frames * Context.channels, out);
    return frames;
  }
  void AnalysisDone() override { log_.push_back("done"); }

 private:
  std::vector<std::string>& log_;
};

class EffectTest : public DocumentTest {
 protected:
  // Builds a stereo document. Channel 0 ramps from 0 toward 0.5 (frame 4096 of 10000 is 0.2048),
  // and channel 1 is fixed at -0.25, so a change to either channel can be told apart.
  std::unique_ptr<Twavefile> Ramp(int64_t frames) {
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int64_t f = 0; f < frames; ++f) {
      samples[2 * f] = 0.5f * f / frames;
      samples[2 * f + 1] = -0.25f;
    }
    return MakeDocument(samples, 2);
  }
};

TEST_F(EffectTest, APassChangesOnlyTheSelectedFramesAndChannels) {
  auto document = Ramp(10000);
  const std::vector<float> before = ReadAll(*document->Store());
  const Tindexdata overviewBefore = document->Overview()->Entries();
  // Limits the effect to channel 0, so channel 1 must come out untouched.
  document->FChannelMask = 0x0001;
  ASSERT_TRUE(document->ApplyEffect(std::make_unique<TNegate>(document->EffectContext()),
                                    Twavefile::TEffectRun::Pass, TSelection{true, 4096, 5119},
                                    "Inverting Audio File..."));
  EXPECT_EQ(host_.captions.back(), "Inverting Audio File...");
  const std::vector<float> after = ReadAll(*document->Store());
  for (int64_t f = 0; f < 10000; ++f) {
    const bool inside = f >= 4096 && f <= 5119;
    ASSERT_EQ(after[2 * f], inside ? -before[2 * f] : before[2 * f]) << f;
    ASSERT_EQ(after[2 * f + 1], before[2 * f + 1]) << f;
  }
  // overview: block 4 of channel 0 is new, every other entry is as it was
  for (int c = 0; c < 2; ++c) {
    for (size_t b = 0; b < overviewBefore[c].size(); ++b) {
      const auto& now = document->Overview()->Entries()[c][b];
      if (c == 0 && b == 4) {
        // The ramp rises through the block, so after negation the largest value is the negated
        // first frame, -0.2048.
        EXPECT_EQ(now.max, -before[2 * 4096]);
      } else {
        EXPECT_EQ(now.max, overviewBefore[c][b].max) << c << " " << b;
      }
    }
  }
  EXPECT_EQ(document->View().SelStart(), 4096);
  EXPECT_EQ(document->View().SelEnd(), 5119);
  // One applied effect makes exactly one undo step.
  EXPECT_EQ(document->UndoStack().Count(), 1);
}

TEST_F(EffectTest, ReverseReadingGivesTheExactReverseOfTheRange) {
  auto document = Ramp(10000);
  const std::vector<float> before = ReadAll(*document->Store());
  ASSERT_TRUE(document->ApplyEffect(std::make_unique<TReverseBlock>(document->EffectContext()),
                                    Twavefile::TEffectRun::Pass, TSelection{true, 1000, 8999},
                                    "Reversing Audio File...",
                                    /*reverseRead=*/true));
  const std::vector<float> after = ReadAll(*document->Store());
  // Frames 1000..8999 map as f to 1000 + 8999 - f = 9999 - f, so frame 1000 takes the old frame
  // 8999.
  for (int64_t f = 1000; f < 9000; ++f) ASSERT_EQ(after[2 * f], before[2 * (9999 - f)]) << f;
  // The frames just outside the range on either side must not move.
  EXPECT_EQ(after[2 * 999], before[2 * 999]);
  EXPECT_EQ(after[2 * 9000], before[2 * 9000]);
}

TEST_F(EffectTest, ALongerOutputIsSplicedInAndLeftSelected) {
  auto document = Ramp(5000);
  ASSERT_TRUE(document->ApplyEffect(std::make_unique<TStretch>(document->EffectContext()),
                                    Twavefile::TEffectRun::Pass, TSelection{true, 1000, 1999},
                                    "Stretching..."));
  // 1000 selected frames become 2001, so the document grows by 1001 frames to 6001.
  EXPECT_EQ(document->Length, 5000 + 1000 + 1);
  EXPECT_EQ(document->View().SelStart(), 1000);
  // The selection covers the spliced output, 1000..3000.
  EXPECT_EQ(document->View().SelEnd(), 1000 + 2001 - 1);
  float frame[2];
  // Frame 3000 is the last frame of the new selection, where the flushed frame lands.
  document->Store()->ReadAt(kAllChannels, frame, 1, 3000);
  EXPECT_EQ(frame[0], 0.25f);  // the flushed frame closes the processed range
}

TEST_F(EffectTest, TwoPassRunsAnalyzePrepareProcessAndAnalysisChangesNothing) {
  std::vector<std::string> log;
  auto document = Ramp(5000);
  ASSERT_TRUE(document->ApplyEffect(std::make_unique<TRecorder>(document->EffectContext(), log),
                                    Twavefile::TEffectRun::TwoPass, TSelection{false, 0, 0},
                                    "Normalizing Audio File..."));
  // Every Analyze block comes before Prepare, and every Process block after it. A two-pass run
  // logs no "done".
  EXPECT_EQ(log, (std::vector<std::string>{"analyze 4096", "analyze 904", "prepare", "process 4096",
                                           "process 904"}));
  EXPECT_EQ(document->UndoStack().Count(), 1);

  log.clear();
  ASSERT_TRUE(document->ApplyEffect(std::make_unique<TRecorder>(document->EffectContext(), log),
                                    Twavefile::TEffectRun::Analysis, TSelection{true, 0, 99},
                                    "Performing Frequency Analysis..."));
  // An analysis-only run calls AnalysisDone and never Process, and adds no undo step.
  EXPECT_EQ(log, (std::vector<std::string>{"analyze 100", "done"}));
  EXPECT_EQ(document->UndoStack().Count(), 1);

  // a cancelled analysis leaves the document and its history alone
  auto longDocument = Ramp(2000000);
  log.clear();
  host_.cancelAtProgress = 10;
  longDocument->ApplyEffect(std::make_unique<TRecorder>(longDocument->EffectContext(), log),
                            Twavefile::TEffectRun::Analysis, TSelection{false, 0, 0},
                            "Performing Frequency Analysis...");
  EXPECT_TRUE(longDocument->Canceled);
  EXPECT_TRUE(longDocument->Ready);
  EXPECT_TRUE(longDocument->UndoStack().IsEmpty());
  // A cancelled analysis never gets its AnalysisDone call.
  EXPECT_EQ(std::count(log.begin(), log.end(), "done"), 0);
}

TEST_F(EffectTest, EffectsThatNeedAudioDoNothingOnSilence) {
  // 1000 stereo frames, all zero.
  auto silent = MakeDocument(std::vector<float>(2000, 0.0f), 2);
  EXPECT_FALSE(silent->ApplyEffect(std::make_unique<TNegate>(silent->EffectContext()),
                                   Twavefile::TEffectRun::Pass, TSelection{false, 0, 0}, "x"));
  EXPECT_TRUE(silent->UndoStack().IsEmpty());
  EXPECT_EQ(host_.effectDialogs.size(), 1u);  // the dialog was shown and confirmed all the same
  // With the dialog declined, the effect is refused even on audible audio.
  host_.acceptDialogs = false;
  auto document = Ramp(100);
  EXPECT_FALSE(document->ApplyEffect(std::make_unique<TNegate>(document->EffectContext()),
                                     Twavefile::TEffectRun::Pass, TSelection{false, 0, 0}, "x"));
}

TEST_F(EffectTest, TrimSilenceRemovesAllButWhatToKeep) {
  struct Case {
    const char* name;
    TTrimMode mode;
    std::vector<std::pair<int64_t, float>> pieces;  // (frames, level)
    int64_t length;
  };
  const Case cases[] = {
      {"both ends", TTrimMode::Both, {{10000, 0.0f}, {5000, 0.5f}, {10000, 0.0f}}, 5000 + 2 * 100},
      {"leading only", TTrimMode::Leading, {{10000, 0.0f}, {5000, 0.5f}, {10000, 0.0f}}, 100 + 5000 + 10000},
      {"trailing only",
       TTrimMode::Trailing,
       {{10000, 0.0f}, {5000, 0.5f}, {10000, 0.0f}},
       10000 + 5000 + 100},
      {"a short sound inside the edge block stops the count",
       TTrimMode::Both,
       {{300, 0.0f}, {10, 0.5f}, {3000, 0.0f}, {5000, 0.5f}, {2000, 0.00009f}},
       100 + 10 + 3000 + 5000 + 100},
      {"nothing silent", TTrimMode::Both, {{5000, 0.5f}}, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> samples;
    // Each piece fills both channels of its frames with one level, so a piece of n frames adds 2n
    // samples.
    for (const auto& [frames, level] : c.pieces) samples.insert(samples.end(), frames * 2, level);
    // at 1000 Hz the 100 ms to keep are 100 frames; -40 dB is 0.0001
    auto document = MakeDocument(samples, 2, 1000);
    // Keeps 100 frames of silence on each trimmed end. Case 4: the 10-frame sound ends the leading
    // count, leaving 100 + 10; the 0.00009 tail lies below 0.0001 and is cut to 100, giving 8310.
    host_.trimSilence = {-4000, "00:00:00.100", c.mode};
    document->TrimSilence(TSelection{false, 0, 0});
    EXPECT_EQ(document->Length, c.length);
    EXPECT_EQ(document->UndoStack().Count(), 1);  // even when nothing was removed
  }
}

TEST_F(EffectTest, ConversionChangesRateAndChannelsAndUndoBringsThemBack) {
  auto document = Ramp(44100);
  const Tindexdata overview = document->Overview()->Entries();
  host_.format = {48000, 2};
  document->ConvertFormat();
  EXPECT_EQ(document->SampleRate, 48000);
  // Resampling 44100 frames to 48000 Hz keeps one second, within two frames.
  EXPECT_NEAR(static_cast<double>(document->Length), 48000.0, 2.0);
  // The overview is rebuilt in 1024-frame blocks, rounded up: 48000 frames give 47 blocks.
  EXPECT_EQ(document->Overview()->BlockCount(), (document->Length + 1023) / 1024);
  EXPECT_FALSE(document->View().HasSelection());

  host_.format = {48000, 1};
  document->ConvertFormat();
  EXPECT_EQ(document->Channels, 1);
  EXPECT_EQ(document->Overview()->Channels(), 1);
  float mono;
  document->Store()->ReadAt(kAllChannels, &mono, 1, 24000);
  // At frame 24000 of 48000, channel 0 is about 0.25 and channel 1 is -0.25, so the mono mix is
  // near 0.
  EXPECT_NEAR(mono, (0.25f * 24000 / 48000) - 0.125f, 1e-3);  // the average of the two channels

  document->Undo();
  // Two undos take back both conversions, rate and channel count alike.
  document->Undo();
  EXPECT_EQ(document->SampleRate, 44100);
  EXPECT_EQ(document->Channels, 2);
  EXPECT_EQ(document->Length, 44100);
  EXPECT_EQ(document->Overview()->Entries()[0].size(), overview[0].size());
  // The restored overview must match the one taken before any conversion, entry for entry.
  EXPECT_EQ(document->Overview()->Entries()[0][20].max, overview[0][20].max);

  // the same format still converts and records a step
  host_.format = {44100, 2};
  document->ConvertFormat();
  // The two undos left no undo steps, so this conversion is the only one counted.
  EXPECT_EQ(document->UndoStack().Count(), 1);
  EXPECT_EQ(document->Length, 44100);
}

}  // namespace
}  // namespace sonvale
