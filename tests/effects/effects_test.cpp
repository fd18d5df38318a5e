// The effects on real documents, run through their commands as the editor runs them.
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

#include "audiofiles.h"
#include "docfixture.h"
#include "effects/dynamicseffects.h"
#include "effects/effectcommands.h"
#include "effects/fadeeffect.h"
#include "effects/filtereffects.h"
#include "effects/repaireffects.h"
#include "effects/volumeeffects.h"

namespace sonvale {
namespace {

using testing::DocumentTest;
using testing::ReadAll;

// DocumentTest with helpers that answer effect dialogs and build stereo and sine test audio.
class EffectsTest : public DocumentTest {
 protected:
  template <class Effect>
  void Answer(std::function<void(Effect&)> set) {
    // Installs a dialog answer that applies `set` only when the effect being configured is of type
    // Effect; any other effect keeps its own settings.
    host_.configureEffect = [set](TEffect& effect) {
      if (auto* typed = dynamic_cast<Effect*>(&effect)) set(*typed);
    };
  }
  // Interleaves two mono vectors into left/right frames; `right` must be at least as long as
  // `left`.
  static std::vector<float> Stereo(const std::vector<float>& left, const std::vector<float>& right) {
    std::vector<float> out(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) out[2 * i] = left[i], out[2 * i + 1] = right[i];
    return out;
  }
  static std::vector<float> Sine(double frequency, double amplitude, int frames, int rate = 44100) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
      s[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    return s;
  }
};

TEST_F(EffectsTest, NormalizationTakesTheLoudestChannelUnlessIndependent) {
  struct Case {
    bool independent;
    float left, right;
  };
  // Channel peaks are 0.5 and 0.25 and the target is 95%: linked, both get 0.95 / 0.5 = 1.9;
  // independent, right gets 0.95 / 0.25 = 3.8.
  for (const Case c : {Case{false, 1.9f, 1.9f}, Case{true, 1.9f, 3.8f}}) {
    auto document = MakeDocument(Stereo(Sine(100, 0.5, 4410), Sine(100, 0.25, 4410)), 2);
    Answer<TNormalize>([&](TNormalize& e) {
      e.percent = 95;
      e.independent = c.independent;
    });
    const std::vector<float> before = ReadAll(*document->Store());
    ASSERT_TRUE(Normalize(*document, {}));
    EXPECT_EQ(host_.captions.back(), "Normalizing Audio File...");
    const std::vector<float> after = ReadAll(*document->Store());
    // An odd step of 97 visits both even (left) and odd (right) indices, and i % 2 picks the gain
    // to expect.
    for (size_t i = 0; i < after.size(); i += 97) {
      ASSERT_NEAR(after[i], before[i] * (i % 2 ? c.right : c.left), 1e-5) << i;
    }
    // A normalization is recorded as a single undo level.
    EXPECT_EQ(document->UndoStack().Count(), 1);
  }
}

TEST_F(EffectsTest, NormalizationEdgeCases) {
  // a constant channel with the offset removed has no peak: silence
  auto dc = MakeDocument(std::vector<float>(2000, 0.3f), 1);
  // The offset is removed before the peak is found, so 0.3 everywhere leaves no peak to scale and
  // the result is silence.
  Answer<TNormalize>([](TNormalize& e) { e.removeDc = true; });
  ASSERT_TRUE(Normalize(*dc, {}));
  for (float s : ReadAll(*dc->Store())) ASSERT_EQ(s, 0.0f);
  // samples beyond full scale: the peak is the maximum, reached exactly
  auto hot = MakeDocument(std::vector<float>(2000, 1.5f), 1);
  Answer<TNormalize>([](TNormalize& e) { e.percent = 95; });
  ASSERT_TRUE(Normalize(*hot, {}));
  // A peak of 1.5 scaled to 95% gives 1.5 * (0.95 / 1.5) = 0.95.
  EXPECT_NEAR(ReadAll(*hot->Store())[100], 0.95f, 1e-6);
  // a silent document: nothing runs
  auto silent = MakeDocument(std::vector<float>(2000, 0.0f), 1);
  // Normalize reports false on silence and pushes no undo level.
  EXPECT_FALSE(Normalize(*silent, {}));
  EXPECT_TRUE(silent->UndoStack().IsEmpty());
}

TEST_F(EffectsTest, VolumeDoublesWithoutClipping) {
  auto document = MakeDocument(std::vector<float>{0.25f, -0.75f, 0.5f, 1.0f}, 1);
  Answer<TAmplify>([](TAmplify& e) { e.percent = 200; });
  ASSERT_TRUE(ChangeVolume(*document, {}));
  // 200% doubles each sample and values past full scale, here -1.5 and 2.0, are kept.
  EXPECT_EQ(ReadAll(*document->Store()), (std::vector<float>{0.5f, -1.5f, 1.0f, 2.0f}));
}

TEST_F(EffectsTest, LoudnessNormalizationMeetsItsTargetAsFfmpegMeasuresIt) {
  const std::string out = folder_ + "/loud.wav";
  for (int target : {-16, -23}) {
    auto document = MakeDocument(Stereo(Sine(440, 0.05, 44100 * 6), Sine(660, 0.1, 44100 * 6)), 2);
    // The loudness setting is given as the target in dB multiplied by ten.
    Answer<TLoudness>([&](TLoudness& e) { e.position = target * 10; });
    ASSERT_TRUE(LoudnessNormalize(*document, {}));
    // The document is saved as 32-bit float PCM before FFmpeg measures it.
    host_.pcmCodec = "IEEE float signed 32 bit";
    ASSERT_TRUE(document->SaveAs(out));
    // Runs FFmpeg's ebur128 filter on the saved file; 2>&1 merges its report, which goes to
    // stderr, into the pipe.
    FILE* pipe =
        popen(("ffmpeg -nostdin -hide_banner -i '" + out + "' -af ebur128 -f null - 2>&1").c_str(), "r");
    std::string log;
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr) log += line;
    pclose(pipe);
    // The last "Integrated loudness:" is the final summary; the number right after the following
    // "I:" is the reading, which must be within 0.1 of the target.
    const size_t summary = log.rfind("Integrated loudness:");
    ASSERT_NE(summary, std::string::npos) << log;
    const double measured = std::stod(log.substr(log.find("I:", summary) + 2));
    EXPECT_NEAR(measured, target, 0.1) << target;
  }
}

TEST_F(EffectsTest, LoudnessOfSomethingTooQuietToMeasureLeavesItAlone) {
  auto document = MakeDocument(Sine(440, 1e-6, 44100 * 2), 1);
  // Amplitude 1e-6 still has a non-zero peak, so this exercises the too-quiet path rather than the
  // silent one.
  ASSERT_GT(document->Peak, 0.0f);
  LoudnessNormalize(*document, {});
  EXPECT_TRUE(document->UndoStack().IsEmpty());
  ASSERT_FALSE(host_.messages.empty());
  EXPECT_EQ(host_.messages.back().text,
            "The selection is too quiet to measure its loudness; the audio was left unchanged.");
}

TEST_F(EffectsTest, FadesRiseAndFallAcrossTheRangeOnTheSelectedChannel) {
  auto document = MakeDocument(std::vector<float>(2 * 44100, 0.5f), 2);
  // Mask 0x0001 limits the fade in to the first (left) channel.
  document->FChannelMask = 0x0001;
  Answer<TFade>([](TFade& e) { e.curve = 0; });
  ASSERT_TRUE(FadeIn(*document, {}));
  std::vector<float> after = ReadAll(*document->Store());
  EXPECT_EQ(after[0], 0.0f);
  // Index 2 * 44099 is the left sample of the last frame, which ends the fade at full level.
  EXPECT_NEAR(after[2 * 44099], 0.5f, 1e-4);
  EXPECT_EQ(after[1], 0.5f);  // the other channel is as it was
  document->FChannelMask = kAllChannels;
  // The range runs from frame 1000 to 1999; the odd indices below read the right channel.
  ASSERT_TRUE(FadeOut(*document, {true, 1000, 1999}));
  after = ReadAll(*document->Store());
  EXPECT_NEAR(after[2 * 1000 + 1], 0.5f, 1e-6);
  // The last faded frame is at 1/1000 of the level, and frame 2000, past the range, is untouched.
  EXPECT_NEAR(after[2 * 1999 + 1], 0.5f / 1000, 1e-6);
  EXPECT_EQ(after[2 * 2000 + 1], 0.5f);
}

TEST_F(EffectsTest, SmoothReverseAndInvert) {
  auto alternating = MakeDocument(std::vector<float>{1, 0, 1, 0}, 1);
  // Length 2 on 1,0,1,0 yields 0.5 everywhere.
  Answer<TSmooth>([](TSmooth& e) { e.length = 2; });
  ASSERT_TRUE(Smooth(*alternating, {}));
  EXPECT_EQ(ReadAll(*alternating->Store()), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));

  auto constant = MakeDocument(std::vector<float>(2 * 6, 1.0f), 2);
  Answer<TSmooth>([](TSmooth& e) { e.length = 4; });
  ASSERT_TRUE(Smooth(*constant, {}));
  const std::vector<float> smoothed = ReadAll(*constant->Store());
  // The first frames rise 1/4, 2/4, 3/4 as with a 4-frame average that counts frames before the
  // start as zero; both channels are treated alike.
  EXPECT_EQ(smoothed, (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f, 1, 1, 1, 1, 1, 1}));

  std::vector<float> ramp(10000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 10000.0f;
  auto document = MakeDocument(ramp, 1);
  ASSERT_TRUE(Reverse(*document, {}));
  const std::vector<float> reversed = ReadAll(*document->Store());
  for (size_t i = 0; i < ramp.size(); ++i) ASSERT_EQ(reversed[i], ramp[ramp.size() - 1 - i]);
  ASSERT_TRUE(Invert(*document, {}));
  // Inverting twice must restore the reversed audio exactly.
  ASSERT_TRUE(Invert(*document, {}));
  EXPECT_EQ(ReadAll(*document->Store()), reversed);
}

TEST_F(EffectsTest, BypassedEffectsLeaveTheAudioUnchanged) {
  const std::vector<float> audio = Stereo(Sine(1000, 0.5, 20000), Sine(300, 0.2, 20000));
  auto document = MakeDocument(audio, 2);
  // Settings that would change the audio heavily, every band at -120, show that Bypass alone keeps
  // it unchanged.
  Answer<TGEQFilter>([](TGEQFilter& e) {
    e.positions.fill(-120);
    e.Bypass = true;
  });
  ASSERT_TRUE(Equalize(*document, {}));
  Answer<TNGFilter>([](TNGFilter& e) { e.Bypass = true; });
  ASSERT_TRUE(NoiseGate(*document, {}));
  Answer<TLimiter>([](TLimiter& e) { e.Bypass = true; });
  ASSERT_TRUE(Limiter(*document, {}));
  Answer<TLACompressor>([](TLACompressor& e) { e.Bypass = true; });
  ASSERT_TRUE(Compressor(*document, {}));
  Answer<TDeclickerFilter>([](TDeclickerFilter& e) { e.Bypass = true; });
  ASSERT_TRUE(Declick(*document, {}));
  EXPECT_EQ(ReadAll(*document->Store()), audio);
  // Each bypassed effect still records one undo level, five in all.
  EXPECT_EQ(document->UndoStack().Count(), 5);
}

TEST_F(EffectsTest, TheDeclickerKeepsTheRangeLength) {
  auto document = MakeDocument(Sine(440, 0.3, 50000), 1);
  // Declicks frames 1000 to 49999 of a clean sine; the length must stay 50000 and no sample may
  // move by more than 1e-4.
  ASSERT_TRUE(Declick(*document, {true, 1000, 50999 - 1000}));
  EXPECT_EQ(document->Length, 50000);
  const std::vector<float> after = ReadAll(*document->Store());
  const std::vector<float> clean = Sine(440, 0.3, 50000);
  for (size_t i = 0; i < after.size(); i += 10) ASSERT_NEAR(after[i], clean[i], 1e-4) << i;
}

// Select All, Copy, Paste at the end, Mute, then Delete a stretch and Declick everything, through the
// document's view as both front ends drive it: the declicker works on exactly the audio those edits leave
// (the original with a silent copy after it, less the deleted stretch), as on a document made that way.
TEST_F(EffectsTest, TheDeclickerAfterPasteMuteAndDeleteSeesExactlyTheAudioTheEditsLeft) {
  std::vector<float> clicked = Sine(440, 0.3, 30000);
  // Two-sample clicks at 0.9 every 4000 frames from 1500; the last is at 29500, so i + 1 stays
  // inside the 30000 frames.
  for (size_t i = 1500; i < clicked.size(); i += 4000) clicked[i] = clicked[i + 1] = 0.9f;
  auto edited = MakeDocument(clicked, 1);
  TDocumentView& view = edited->View();
  view.SetSelection(true, 0, edited->Length - 1);
  edited->Copy(view.Selection());
  // Pasting the copy at the end doubles the length to 60000; the mute that follows silences the
  // pasted copy.
  edited->Paste(TPasteMode::Insert, TFrameRange{edited->Length, edited->Length});
  edited->Mute(view.Selection());
  // Deleting frames 28000 to 31999 removes the original's last 2000 frames and the copy's first
  // 2000, leaving 56000 frames.
  view.SetSelection(true, 28000, 31999);
  // The cursor is moved to the selection start before deleting, as the Delete command does.
  view.SetCursorPos(view.SelStart());  // as the Delete command does
  edited->DeleteSelection(view.Selection());
  ASSERT_TRUE(Declick(*edited, view.Selection()));

  std::vector<float> left(clicked.begin(), clicked.begin() + 28000);
  // The expected audio: the original's first 28000 frames followed by silence up to 60000 - 4000 =
  // 56000 frames.
  left.resize(60000 - 4000, 0.0f);
  auto made = MakeDocument(left, 1);
  ASSERT_TRUE(Declick(*made, {}));
  ASSERT_EQ(edited->Length, made->Length);
  EXPECT_EQ(ReadAll(*edited->Store()), ReadAll(*made->Store()));
  // Shows the declicker actually changed the audio, so the equality above is not a trivial pass.
  EXPECT_NE(ReadAll(*made->Store()), left);  // the clicks were there to remove
}

TEST_F(EffectsTest, TheFilterAppliesWhatItsResponseShows) {
  auto document = MakeDocument(Sine(1000, 0.25, 44100), 1);
  // A peaking filter of +6 dB centred on the 1000 Hz tone should lift its level by 6 dB.
  Answer<TRBJFilter>([](TRBJFilter& e) {
    e.type = kPeak;
    e.frequency = 1000;
    e.qPosition = 7;
    e.gain = 6;
  });
  ASSERT_TRUE(ApplyFilter(*document, {}));
  float peak = 0;
  const std::vector<float> after = ReadAll(*document->Store());
  // Only the second half, from frame 22050, is measured, past the filter's start transient.
  for (size_t i = 22050; i < after.size(); ++i) peak = std::max(peak, std::fabs(after[i]));
  EXPECT_NEAR(20 * std::log10(peak / 0.25), 6.0, 0.05);
  TRBJFilter probe(document->EffectContext());
  // For a 44100 Hz document the filter's highest settable frequency is 22049, one below half the
  // rate.
  EXPECT_EQ(probe.MaxFrequency(), 22049);
}

}  // namespace
}  // namespace sonvale
