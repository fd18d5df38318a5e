/*
 * Checks how Twavefile documents are created, split and played back, and how the float output
 * format is described. Each test builds documents through the DocumentTest fixture, whose host_
 * stub supplies dialog answers such as split requests and their acceptance. Results are read back
 * from the store and compared with the input samples. Duplicates and ranges are checked for
 * sharing the original's sources and for their overview and peak, and split parts for covering the
 * document end to end. Playback is checked for silencing unselected channels and for a preview
 * callback that may hold frames back.
 */
#include <gtest/gtest.h>

#include "docfixture.h"

namespace sonvale {
namespace {

using testing::DocumentTest;
using testing::Ramp;
using testing::ReadAll;

TEST_F(DocumentTest, NewEmptyDocumentIsSilentAndUnsaved) {
  Twavefile document(host_, encoders_);
  // The first value of each pair is the flag passed to the handler, and the second tells which
  // handler fired.
  std::vector<std::pair<bool, bool>> events;  // (loaded ok, ready)
  document.FOnLoaded = [&](Twavefile&, bool ok) { events.push_back({ok, false}); };
  document.FOnReady = [&](Twavefile&, bool flag) { events.push_back({flag, true}); };
  document.NewEmpty("Untitled-1", 48000, 2);
  EXPECT_EQ(document.Length, 0);
  EXPECT_EQ(document.Channels, 2);
  EXPECT_EQ(document.SampleRate, 48000);
  EXPECT_EQ(document.Peak, 0.0f);
  EXPECT_EQ(document.PeakDb, -90.0);
  EXPECT_TRUE(document.Ready);
  EXPECT_TRUE(document.Modified);
  EXPECT_FALSE(document.Saved);
  // The loaded event must come before the ready event, each exactly once and each reporting true.
  EXPECT_EQ(events, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}}));
}

TEST_F(DocumentTest, DuplicatesAndRangesShareTheAudio) {
  std::vector<float> stereo = Ramp(3000, 2, 0.0f);
  for (float& s : stereo) s /= 10000.0f;
  auto original = MakeDocument(stereo, 2);
  original->Tags.title = "Original";
  original->Bits = 16;

  Twavefile copy(host_, encoders_);
  copy.NewFromDocument("Untitled-2", *original);
  EXPECT_EQ(ReadAll(*copy.Store()), stereo);
  // Both documents point at the same first source, so duplicating shares the audio instead of
  // copying it.
  EXPECT_EQ(copy.Store()->Segments(0)[0].source.get(), original->Store()->Segments(0)[0].source.get());
  EXPECT_EQ(copy.Tags.title, "Original");
  // The copy reports 32 bits, not the 16 set on the original.
  EXPECT_EQ(copy.Bits, 32);
  // 3000 frames fill three 1024-frame overview blocks: two full ones and a partial one.
  EXPECT_EQ(copy.Overview()->BlockCount(), 3);
  EXPECT_EQ(copy.Peak, original->Peak);

  Twavefile right(host_, encoders_);
  // Mask 0x0002 keeps only channel 1, so the result is mono. The range end is exclusive, giving
  // 2500 - 500 = 2000 frames, with the last one taken from frame 2499.
  right.NewFromRange("Untitled-3", *original, TFrameRange{500, 2500}, 0x0002);
  ASSERT_EQ(right.Channels, 1);
  ASSERT_EQ(right.Length, 2000);
  const std::vector<float> mono = ReadAll(*right.Store());
  EXPECT_EQ(mono.front(), stereo[2 * 500 + 1]);
  EXPECT_EQ(mono.back(), stereo[2 * 2499 + 1]);

  // On block boundaries the new overview, and so the peak, is exact: it comes from the range, not the
  // original.
  Twavefile aligned(host_, encoders_);
  aligned.NewFromRange("Untitled-4", *original, TFrameRange{1024, 2048}, 0x0002);
  EXPECT_EQ(aligned.Overview()->BlockCount(), 1);
  EXPECT_FLOAT_EQ(aligned.Peak, stereo[2 * 2047 + 1]);
}

TEST_F(DocumentTest, SplitPartsCoverTheWholeDocument) {
  // 10001 frames at 8000 Hz. The loop below expects each part's first sample to equal the frame
  // where that part starts.
  auto document = MakeDocument(Ramp(10001, 1, 0.0f), 1, 8000);
  struct Case {
    const char* name;
    TSplitRequest request;
    std::vector<int64_t> lengths;
  };
  TSplitRequest samples;
  samples.mode = TSplitRequest::TMode::Samples;
  samples.samplesText = "4000";
  TSplitRequest equal;
  equal.mode = TSplitRequest::TMode::EqualParts;
  equal.partsText = "4";
  TSplitRequest time;
  time.mode = TSplitRequest::TMode::Time;
  time.timeText = "00:00:00.500";
  TSplitRequest zero = samples;
  zero.samplesText = "0";
  // 10001 = 4000 + 4000 + 2001. Four equal parts give 10001 / 4 = 2500 with remainder 1. Half a
  // second at 8000 Hz is 4000 samples.
  const Case cases[] = {
      {"by 4000 samples", samples, {4000, 4000, 2001}},
      {"four equal parts: the last takes the rounding's rest", equal, {2500, 2500, 2500, 2501}},
      {"by half a second at 8000 Hz", time, {4000, 4000, 2001}},
      {"parts of no length are refused by the dialog", zero, {}},
  };
  for (const Case& c : cases) {
    host_.split = c.request;
    // AskSplit returns the number of parts; a refused request yields 0 parts.
    const int64_t count = document->AskSplit();
    ASSERT_EQ(count, static_cast<int64_t>(c.lengths.size())) << c.name;
    int64_t expectedStart = 0;
    for (int64_t i = 0; i < count; ++i) {
      Twavefile part(host_, encoders_);
      // Parts are taken by index after AskSplit, and their summed lengths must reach 10001.
      part.NewFromSplitPart("Untitled-" + std::to_string(i), *document, i);
      EXPECT_EQ(part.Length, c.lengths[i]) << c.name << " part " << i;
      float first = -1;
      part.Store()->ReadAt(kAllChannels, &first, 1, 0);
      EXPECT_EQ(first, static_cast<float>(expectedStart)) << c.name << " part " << i;
      expectedStart += part.Length;
    }
    if (count > 0) {
      EXPECT_EQ(expectedStart, 10001) << c.name;
    }
  }
  // Declining the split dialog must also give no parts.
  host_.acceptSplit = false;
  EXPECT_EQ(document->AskSplit(), 0);
}

TEST_F(DocumentTest, PlaybackFeedSilencesUnselectedChannelsAndRunsThePreview) {
  std::vector<float> stereo(2 * 10000);
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = (i % 2 ? 0.5f : 0.25f);
  auto document = MakeDocument(stereo, 2);
  document->FChannelMask = 0x0002;
  // From the two calls' results, the first argument is a frame count and the second a start: here
  // 6000 frames from frame 1000, delivered as 5000 and then 1000.
  document->SetPlayRange(6000, 1000);
  document->RewindPlay();
  // The buffer is prefilled with 9.0, so every asserted value shows what the feed actually wrote.
  std::vector<float> buffer(2 * 5000, 9.0f);
  EXPECT_EQ(document->FillPlayBuffer(buffer.data(), 5000), 5000);
  for (size_t f = 0; f < 5000; ++f) {
    ASSERT_EQ(buffer[2 * f], 0.0f);
    ASSERT_EQ(buffer[2 * f + 1], 0.5f);
  }
  EXPECT_EQ(document->FillPlayBuffer(buffer.data(), 5000), 1000);  // the range ends
  EXPECT_EQ(buffer[2 * 999 + 1], 0.5f);
  // The frame after the range's end reads 0.0, not 9.0: the rest of the buffer is filled with
  // silence.
  EXPECT_EQ(buffer[2 * 1000 + 1], 0.0f);

  // A preview that halves the level and holds back the first 100 frames still delivers in order.
  document->FChannelMask = kAllChannels;
  int64_t held = 100;
  // The callback returns the number of frames it produced. It drops the first 100 frames in total
  // across calls and halves the level of the rest.
  document->FOnPlayProcess = [&](const float* in, float* out, int64_t frames) {
    const int64_t skip = std::min(held, frames);
    held -= skip;
    for (int64_t i = 0; i < (frames - skip) * 2; ++i) out[i] = in[skip * 2 + i] * 0.5f;
    return frames - skip;
  };
  document->SetPlayRange(6000, 0);
  document->RewindPlay();
  EXPECT_EQ(document->FillPlayBuffer(buffer.data(), 5000), 5000);
  // 0.25 × 0.5 = 0.125 on channel 0 and 0.5 × 0.5 = 0.25 on channel 1.
  EXPECT_EQ(buffer[0], 0.125f);
  EXPECT_EQ(buffer[1], 0.25f);
  // 6000 frames minus the 100 held back leave 5900; after the first 5000, 900 remain.
  EXPECT_EQ(document->FillPlayBuffer(buffer.data(), 5000), 900);
}

TEST(FloatWaveFormatExtensible, DescribesFloatSamplesForTheSoundOutput) {
  // Speaker masks expected for each channel count; 7 channels map to mask 0.
  const std::pair<uint16_t, uint32_t> masks[] = {{1, 0x4},  {2, 0x3},  {3, 0xB}, {4, 0x33},
                                                 {5, 0x3B}, {6, 0x3F}, {7, 0},   {8, 0xFF}};
  for (const auto& [channels, mask] : masks) {
    TWaveFormatExtensible format;
    Twavefile::MakeFloatWaveFormat(48000, channels, 32, format);
    // 0xFFFE is the extensible wave format tag, and cbSize 22 is the size of its extension. Each
    // sample takes 4 bytes at 32 bits, so a frame is channels × 4 bytes.
    EXPECT_EQ(format.Format.wFormatTag, 0xFFFE);
    EXPECT_EQ(format.Format.nBlockAlign, channels * 4);
    EXPECT_EQ(format.Format.nAvgBytesPerSec, 48000u * channels * 4);
    EXPECT_EQ(format.Format.cbSize, 22);
    EXPECT_EQ(format.wValidBitsPerSample, 32);
    EXPECT_EQ(format.dwChannelMask, mask) << channels;
    // A first sub-format byte of 3 marks IEEE float samples.
    EXPECT_EQ(format.SubFormat[0], 3);
    EXPECT_EQ(format.SubFormat[15], 0x71);
  }
}

}  // namespace
}  // namespace sonvale
