/*
 * Tests TFilter, which reduces interleaved samples to one max/min entry per channel for each
 * 1024-frame block, with Finish called after the last Feed and before reading entries or peaks.
 * Edits are checked on overviews whose blocks carry readable numbers, so each expected result is a
 * list of those numbers rather than raw floats. A channel mask such as kAllChannels, 0x0001 or
 * 0x0002 picks the channels an edit touches. The channels it leaves alone keep their entries.
 * Entries also round-trip through SaveToFile and LoadFromFile.
 */
#include "engine/cache.h"

#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/engineerrors.h"
#include "storefixture.h"

namespace sonvale {
namespace {

using testing::TempFolderTest;

// A mono overview whose block b has entry (b + 1, -(b + 1)) / 100, fed from real samples.
TFilter NumberedBlocks(int blocks) {
  TFilter filter(1);
  // Only the first two frames of each block are non-zero, so block b's max is exactly (b + 1) /
  // 100 and its min is -(b + 1) / 100; with blocks = 3 the entries read back as 1, 2, 3.
  std::vector<float> samples(static_cast<size_t>(blocks) * 1024);
  for (int b = 0; b < blocks; ++b) {
    samples[b * 1024] = (b + 1) / 100.0f;
    samples[b * 1024 + 1] = -(b + 1) / 100.0f;
  }
  filter.Feed(samples.data(), static_cast<int64_t>(samples.size()));
  filter.Finish();
  return filter;
}

// Block numbers read back from NumberedBlocks entries; 0 for a zeroed entry.
std::vector<int> BlockNumbers(const TFilter& filter, int ch = 0) {
  std::vector<int> numbers;
  for (const Tindextype& e : filter.Entries()[ch])
    numbers.push_back(static_cast<int>(std::lround(e.max * 100)));
  return numbers;
}

TEST(Overview, BlocksCoverTenTwentyFourFramesAndStartFromMinusOneAndOne) {
  struct Case {
    const char* name;
    std::vector<float> samples;  // mono
    std::vector<Tindextype> entries;
  };
  // With 1025 frames the last frame sits alone in a second block, so that block's max and min are
  // both -0.5.
  std::vector<float> oneBlockAndOne(1025, 0.25f);
  oneBlockAndOne[1024] = -0.5f;
  // Entries start from max -1 and min 1. A constant -1.5 never lifts max above -1, and a constant
  // +1.5 never lowers min below 1. Silence pulls both to 0.
  const Case cases[] = {
      {"1024 frames make one block", std::vector<float>(1024, 0.25f), {{0.25f, 0.25f}}},
      {"1025 frames make two, the second from one frame", oneBlockAndOne, {{0.25f, 0.25f}, {-0.5f, -0.5f}}},
      {"silence gives (0, 0)", std::vector<float>(1024, 0.0f), {{0.0f, 0.0f}}},
      {"-1.5 everywhere gives (-1, -1.5)", std::vector<float>(1024, -1.5f), {{-1.0f, -1.5f}}},
      {"+1.5 everywhere gives (1.5, 1)", std::vector<float>(10, 1.5f), {{1.5f, 1.0f}}},
  };
  for (const Case& c : cases) {
    TFilter filter(1);
    filter.Feed(c.samples.data(), static_cast<int64_t>(c.samples.size()));
    filter.Finish();
    // ASSERT stops this case before the loop below indexes entries that might not exist.
    ASSERT_EQ(filter.BlockCount(), static_cast<int64_t>(c.entries.size())) << c.name;
    for (size_t b = 0; b < c.entries.size(); ++b) {
      EXPECT_EQ(filter.Entries()[0][b].max, c.entries[b].max) << c.name;
      EXPECT_EQ(filter.Entries()[0][b].min, c.entries[b].min) << c.name;
    }
  }
}

TEST(Overview, FeedingInPiecesGivesTheSameEntriesAndPeaksAsOneCall) {
  // 10333 stereo frames are ten full blocks plus 93 frames, hence 11 blocks; even indexes (channel
  // 0) are scaled by 0.9 and odd ones (channel 1) by 0.5.
  std::vector<float> stereo(2 * 10000 + 2 * 333);
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = std::sin(0.001f * i * i) * (i % 2 ? 0.5f : 0.9f);
  TFilter whole(2);
  whole.Feed(stereo.data(), static_cast<int64_t>(stereo.size()));
  whole.Finish();
  // Piece sizes count samples, not frames. A piece of 7 splits a frame across two calls, 2048 is
  // exactly one block and 2050 crosses a block edge. 100000 exceeds the buffer, so one call takes
  // everything.
  for (int64_t piece : {2, 7, 1000, 2048, 2050, 4096, 100000}) {
    TFilter pieces = TFilter::CreateSized(2, static_cast<int64_t>(stereo.size()));
    for (int64_t at = 0; at < static_cast<int64_t>(stereo.size()); at += piece) {
      // The final piece is cut to the samples that remain.
      pieces.Feed(stereo.data() + at, std::min<int64_t>(piece, static_cast<int64_t>(stereo.size()) - at));
    }
    pieces.Finish();
    ASSERT_EQ(pieces.BlockCount(), 11);  // 10333 frames
    for (int c = 0; c < 2; ++c) {
      for (int b = 0; b < 11; ++b) {
        EXPECT_EQ(pieces.Entries()[c][b].max, whole.Entries()[c][b].max) << piece;
        EXPECT_EQ(pieces.Entries()[c][b].min, whole.Entries()[c][b].min) << piece;
      }
    }
  }
  float peaks[2];
  float peak;
  double peakDb;
  whole.GetPeaks(peaks, peak, peakDb);
  float fromBlocks[2];
  whole.PeaksFromBlocks(fromBlocks);
  // The peaks tracked while feeding and the peaks rebuilt from block entries must agree exactly.
  EXPECT_EQ(peaks[0], fromBlocks[0]);
  EXPECT_EQ(peaks[1], fromBlocks[1]);
  EXPECT_NEAR(peaks[0], 0.9f, 1e-3);
  EXPECT_NEAR(peaks[1], 0.5f, 1e-3);
  EXPECT_EQ(peak, peaks[0]);
  // 20 * log10(0.9) is about -0.92 dB.
  EXPECT_NEAR(peakDb, 20 * std::log10(0.9), 1e-2);
}

TEST(Overview, SilenceHasPeakMinusNinetyDb) {
  TFilter filter(1);
  std::vector<float> silence(5000, 0.0f);
  filter.Feed(silence.data(), 5000);
  filter.Finish();
  float peaks[2];
  float peak;
  double peakDb;
  filter.GetPeaks(peaks, peak, peakDb);
  EXPECT_EQ(peak, 0.0f);
  // A zero peak has no finite logarithm, and GetPeaks reports -90 dB for it.
  EXPECT_EQ(peakDb, -90.0);
}

TEST(Overview, SizedOverviewIsTrimmedByFinish) {
  // The size argument counts samples: 2 * 10 * 1024 stereo samples give 10 blocks before any Feed.
  TFilter filter = TFilter::CreateSized(2, 2 * 10 * 1024);
  EXPECT_EQ(filter.BlockCount(), 10);
  std::vector<float> samples(2 * 1500, 0.5f);
  filter.Feed(samples.data(), static_cast<int64_t>(samples.size()));
  filter.Finish();
  // 1500 frames fill one block and part of a second, so Finish cuts the ten preallocated blocks to
  // 2.
  EXPECT_EQ(filter.BlockCount(), 2);
}

TEST(Overview, EditsMoveBlocksLikeTheStoreMovesFrames) {
  struct Case {
    const char* name;
    int blocks;  // of the numbered overview the edit starts from
    std::function<void(TFilter&)> edit;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"delete [0, 2048) of 4096 frames",
       4,
       [](TFilter& f) {
         // The arguments are the source overview, the source length and the document length in
         // frames, then the frame range being replaced. An empty source deletes blocks 0-1,
         // leaving numbers 3 and 4.
         f.ReplaceRange(kAllChannels, TFilter(1), 0, 4096, TFrameRange{0, 2048});
       },
       {3, 4}},
      {"insert 1024 zeros at 1024 of 2048",
       2,
       [](TFilter& f) { f.InsertZeros(kAllChannels, 1024, 2048, 1024); },
       {1, 0, 2}},
      {"paste two blocks over block 1 of 3",
       3,
       [](TFilter& f) {
         // Block 1 (number 2) gives way to source blocks numbered 1 and 2, so the overview grows
         // to four entries.
         f.ReplaceRange(kAllChannels, NumberedBlocks(2), 2048, 3072, TFrameRange{1024, 2048});
       },
       {1, 1, 2, 3}},
      {"paste one block over blocks 1-2 of 4",
       4,
       [](TFilter& f) {
         // Blocks 1-2 (numbers 2, 3) give way to one source block, leaving 1, 1, 4.
         f.ReplaceRange(kAllChannels, NumberedBlocks(1), 1024, 4096, TFrameRange{1024, 3072});
       },
       {1, 1, 4}},
      {"an end past the document is cut to it",
       3,
       [](TFilter& f) {
         // The end 9999 is clipped to the 3072-frame document, so only block 2 is removed.
         f.ReplaceRange(kAllChannels, TFilter(1), 0, 3072, TFrameRange{2048, 9999});
       },
       {1, 2}},
      {"trim keeps blocks 1-2 of 4",
       4,
       [](TFilter& f) {
         f.KeepRange(kAllChannels, TFrameRange{1024, 3072});
       },
       {2, 3}},
      {"mute 1000..1025 zeroes both touched blocks",
       4,
       [](TFilter& f) {
         // Frames 1000 and 1024 fall in blocks 0 and 1, so both entries are zeroed whole even
         // though most of their frames lie outside the range.
         f.ZeroRange(kAllChannels, TFrameRange{1000, 1025});
       },
       {0, 0, 3, 4}},
  };
  for (const Case& c : cases) {
    TFilter filter = NumberedBlocks(c.blocks);
    c.edit(filter);
    EXPECT_EQ(BlockNumbers(filter), c.expected) << c.name;
  }
}

// Two channels of `blocks` blocks: channel 0 numbered from first0, channel 1 from first1.
TFilter TwoChannels(int blocks, int first0, int first1) {
  TFilter filter(2);
  std::vector<float> samples(2 * static_cast<size_t>(blocks) * 1024, 0.0f);
  for (int b = 0; b < blocks; ++b) {
    // Channel 0 uses even sample indexes and channel 1 odd ones; every other sample is zero, so
    // each entry's min is 0 and its max is its number / 100.
    samples[2 * b * 1024] = (b + first0) / 100.0f;
    samples[2 * b * 1024 + 1] = (b + first1) / 100.0f;
  }
  filter.Feed(samples.data(), static_cast<int64_t>(samples.size()));
  filter.Finish();
  return filter;
}

TEST(Overview, EditsOfOneChannelKeepTheOtherAndPadWithZeros) {
  TFilter shrunk = TwoChannels(4, 1, 11);
  // Channel 0 loses a block and gets a zeroed entry at the end, so both channels still span four
  // blocks.
  shrunk.ReplaceRange(0x0001, TFilter(1), 0, 4096, TFrameRange{1024, 2048});  // delete block 1 of channel 0
  EXPECT_EQ(BlockNumbers(shrunk, 0), (std::vector<int>{1, 3, 4, 0}));
  EXPECT_EQ(BlockNumbers(shrunk, 1), (std::vector<int>{11, 12, 13, 14}));

  TFilter grown = TwoChannels(4, 1, 11);
  // Channel 1 grows to five blocks, and channel 0 gains a trailing zeroed entry to match.
  grown.ReplaceRange(0x0002, NumberedBlocks(1), 1024, 4096,
                     TFrameRange{0, 0});  // insert one block at 0 of channel 1
  EXPECT_EQ(BlockNumbers(grown, 0), (std::vector<int>{1, 2, 3, 4, 0}));
  EXPECT_EQ(BlockNumbers(grown, 1), (std::vector<int>{1, 11, 12, 13, 14}));

  TFilter effect = TwoChannels(4, 1, 11);
  effect.ReplaceRange(0x0002, TwoChannels(1, 5, 15), 1024, 4096, TFrameRange{1024, 2048},
                      TOverviewMapping::SameChannel);
  EXPECT_EQ(BlockNumbers(effect, 0), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(BlockNumbers(effect, 1), (std::vector<int>{11, 15, 13, 14}));

  TFilter swapped = TwoChannels(4, 1, 11);
  // The two channels exchange entries only inside blocks 1-2; blocks 0 and 3 stay where they were.
  swapped.SwapBlocks(kAllChannels, TFrameRange{1024, 3072});
  EXPECT_EQ(BlockNumbers(swapped, 0), (std::vector<int>{1, 12, 13, 4}));
  EXPECT_EQ(BlockNumbers(swapped, 1), (std::vector<int>{11, 2, 3, 14}));

  TFilter kept = TwoChannels(4, 1, 11);
  // Channel 1's blocks outside the range are zeroed, not removed, because channel 0 still spans
  // four blocks.
  kept.KeepRange(0x0002, TFrameRange{1024, 3072});
  EXPECT_EQ(BlockNumbers(kept, 0), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(BlockNumbers(kept, 1), (std::vector<int>{0, 12, 13, 0}));

  TFilter slice(1);
  // Frames 1100..3000 touch blocks 1 and 2, and only channel 1 is copied, giving a one-channel
  // overview of 12 and 13.
  slice.SliceOf(0x0002, TwoChannels(4, 1, 11), TFrameRange{1100, 3000});
  EXPECT_EQ(slice.Channels(), 1);
  EXPECT_EQ(BlockNumbers(slice), (std::vector<int>{12, 13}));
}

class OverviewFileTest : public TempFolderTest {};

TEST_F(OverviewFileTest, SnapshotFileIsHeaderlessAndRoundTripsExactly) {
  TFilter filter(2);
  std::vector<float> samples(2 * 3000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::cos(0.37f * i) * 0.7f;
  filter.Feed(samples.data(), static_cast<int64_t>(samples.size()));
  filter.Finish();
  const std::string name = TempFileName();
  filter.SaveToFile(name);
  // Two channels times three blocks (3000 frames) times two 4-byte floats per entry, with no other
  // bytes in the file.
  EXPECT_EQ(std::filesystem::file_size(name), 2u * 3u * 8u);

  TFilter loaded(1);
  // The file has no header, so the caller supplies the channel count. That count replaces the
  // single channel `loaded` was built with.
  loaded.LoadFromFile(2, name);
  ASSERT_EQ(loaded.Channels(), 2);
  ASSERT_EQ(loaded.BlockCount(), 3);
  for (int c = 0; c < 2; ++c) {
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(loaded.Entries()[c][b].max, filter.Entries()[c][b].max);
      EXPECT_EQ(loaded.Entries()[c][b].min, filter.Entries()[c][b].min);
    }
  }
}

TEST_F(OverviewFileTest, MissingSnapshotFileRaisesAStreamError) {
  TFilter filter(1);
  // Both reading a missing file and writing into a folder that does not exist raise EStreamError.
  EXPECT_THROW(filter.LoadFromFile(1, folder_ + "/gone"), EStreamError);
  EXPECT_THROW(filter.SaveToFile(folder_ + "/no/such/folder/file"), EStreamError);
}

}  // namespace
}  // namespace sonvale
