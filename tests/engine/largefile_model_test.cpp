// Model-based test of the sample store and the overview: thousands of random edits, each applied to a store
// and to a plain vector per channel, and checked through every read path after every step.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>

#include "engine/cache.h"
#include "engine/largefile.h"
#include "storefixture.h"
#include "engine/storereader.h"

namespace sonvale {
namespace {

using testing::TempFolderTest;

using Channels = std::vector<std::vector<float>>;

// The length is read from channel 0 alone. Equalize after each edit keeps every channel the same
// length, so this is valid.
int64_t LengthOf(const Channels& m) {
  return m.empty() ? 0 : static_cast<int64_t>(m[0].size());
}

// Pads each shorter channel with zeros up to the longest one. It mirrors how the store pads a
// channel that lost frames with silence.
void Equalize(Channels& m) {
  size_t longest = 0;
  for (const auto& ch : m) longest = std::max(longest, ch.size());
  for (auto& ch : m) ch.resize(longest, 0.0f);
}

// Both bounds are clamped into the vector, so bad ranges give a short or empty slice instead of
// failing. For example, start 5 and end 2 on 10 samples give [5, 5), which is empty.
std::vector<float> Slice(const std::vector<float>& ch, int64_t start, int64_t end) {
  start = std::clamp<int64_t>(start, 0, static_cast<int64_t>(ch.size()));
  end = std::clamp<int64_t>(end, start, static_cast<int64_t>(ch.size()));
  return {ch.begin() + start, ch.begin() + end};
}

// Replaces [start, end) with mid. If start equals end this is an insert, and an empty mid makes it
// a delete. For example, {a,b,c,d} with start 1, end 3 and mid {x} gives {a,x,d}.
std::vector<float> Splice(const std::vector<float>& ch, int64_t start, int64_t end,
                          const std::vector<float>& mid) {
  std::vector<float> out = Slice(ch, 0, start);
  out.insert(out.end(), mid.begin(), mid.end());
  const std::vector<float> tail = Slice(ch, end, static_cast<int64_t>(ch.size()));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// Output is frame-major: sample f of channel c goes to f * channels + c, the same layout the store
// reads into.
std::vector<float> Interleave(const Channels& m) {
  const int64_t n = LengthOf(m);
  std::vector<float> out(static_cast<size_t>(n) * m.size());
  for (int64_t f = 0; f < n; ++f) {
    for (size_t c = 0; c < m.size(); ++c) out[f * m.size() + c] = m[c][f];
  }
  return out;
}

// Builds the overview from scratch by feeding every interleaved sample and then finishing. It is
// the reference that the incrementally edited overview must equal.
TFilter OverviewOf(const Channels& m) {
  TFilter filter(static_cast<int32_t>(m.size()));
  const std::vector<float> samples = Interleave(m);
  filter.Feed(samples.data(), static_cast<int64_t>(samples.size()));
  filter.Finish();
  return filter;
}

// Returns the selected channel indices in ascending order. Audio columns are handed to channels in
// this order.
std::vector<int> SelectedOf(TChannelMask mask, int channels) {
  std::vector<int> selected;
  for (int c = 0; c < channels; ++c) {
    if (ChannelSelected(mask, c)) selected.push_back(c);
  }
  return selected;
}

// A store together with what it must read back as, and, when positions are block-aligned, its overview.
struct Version {
  // Owned alone by its Version. Destroying a version therefore drops its store and that store's
  // hold on the shared sources.
  std::unique_ptr<TLargeFile> store;
  Channels model;
};

// Keeps the current version, up to six older versions that still share sources with it, and an
// overview that is updated edit by edit instead of rebuilt.
class StoreModel {
 public:
  // Every channel gets one segment from a multichannel source and then the same segment from a
  // mono source. Channels therefore share source files from the start.
  StoreModel(int channels, uint64_t seed, bool aligned) : rng_(seed), aligned_(aligned), overview_(channels) {
    current_.store = std::make_unique<TLargeFile>(channels, 44100);
    current_.model.assign(static_cast<size_t>(channels), {});
    // Start from a few sources, so that the two channels do not all read the same file.
    const Channels first = RandomAudio(channels, Granule() * 3);
    const TSourceRef a = FileSource(first);
    current_.store->AppendSourceToAll(a);
    const Channels second = RandomAudio(1, Granule() * 2);
    const TSourceRef b = FileSource(second);
    for (int c = 0; c < channels; ++c) {
      current_.store->AppendSource(c, b, 0);
      current_.model[c] = first[c];
      current_.model[c].insert(current_.model[c].end(), second[0].begin(), second[0].end());
    }
    current_.store->UpdateLength();
    overview_ = OverviewOf(current_.model);
  }

  // Each step builds a new store from the current one with one Build call. It applies the same
  // edit to a copy of the model and to overview_, moves the old version into history, and then
  // checks every read path. Kind 0, a delete, is forced once the length passes 60000 frames, which
  // keeps stores bounded.
  void Step() {
    const int channels = current_.store->Channels();
    const int64_t length = LengthOf(current_.model);
    // With two channels, values 1 to 3 select channel 0, channel 1, or both.
    TChannelMask mask = channels == 1 ? 0x0001 : static_cast<TChannelMask>(Uniform(1, 3));
    if (Uniform(0, 9) == 0) mask = kAllChannels;
    const int selected = SelectedChannelCount(mask, channels);
    int64_t start = Position(0, length);
    int64_t end = Position(start, length);
    const int kind = length > 60000 ? 0 : static_cast<int>(Uniform(0, 8));

    auto next = std::make_unique<TLargeFile>(channels, 44100);
    Channels model = current_.model;
    switch (kind) {
      case 0: {  // delete
        next->BuildDelete(mask, *current_.store, TFrameRange{start, end});
        for (int c : SelectedOf(mask, channels)) model[c] = Splice(model[c], start, end, {});
        // A delete is expressed as replacing the range with an empty overview that has the
        // selected number of channels and zero frames.
        overview_.ReplaceRange(mask, TFilter(selected), 0, length, TFrameRange{start, end});
        break;
      }
      case 1: {  // insert silence (end = start) or mute (silence over [start, end))
        if (Uniform(0, 1) == 0) end = start;
        // A mute covers exactly the range. An insert adds a random number of granules, which may
        // be zero.
        const int64_t n = end > start ? end - start : Granule() * Uniform(0, 4);
        next->BuildInsertSource(mask, *current_.store, TLargeFile::CreateSilenceSource(n),
                                TFrameRange{start, end});
        for (int c : SelectedOf(mask, channels))
          model[c] = Splice(model[c], start, end, std::vector<float>(n));
        if (end == start) {
          overview_.InsertZeros(mask, n, length, start);
        } else {
          overview_.ZeroRange(mask, TFrameRange{start, end});
        }
        break;
      }
      case 2: {  // insert new audio in place of [start, end), columns taken in order
        // There are at least as many columns as selected channels, and sometimes two when one is
        // selected. The extra column is never read, because k stops at the last selected channel.
        const Channels audio =
            RandomAudio(std::max(selected, static_cast<int>(Uniform(1, 2))), Granule() * Uniform(0, 4));
        next->BuildInsertSource(mask, *current_.store, FileSource(audio), TFrameRange{start, end});
        int k = 0;
        for (int c : SelectedOf(mask, channels)) model[c] = Splice(model[c], start, end, audio[k++]);
        overview_.ReplaceRange(mask, OverviewOf(audio), LengthOf(audio), length, TFrameRange{start, end});
        break;
      }
      case 3: {  // an effect's result: column c goes to channel c
        const Channels audio = RandomAudio(channels, Granule() * Uniform(0, 4));
        next->BuildReplaceRange(mask, *current_.store, FileSource(audio), TFrameRange{start, end});
        // Unlike case 2, channel c takes column c, so the audio has a column for every channel,
        // even unselected ones. SameChannel gives the overview that same mapping.
        for (int c : SelectedOf(mask, channels)) model[c] = Splice(model[c], start, end, audio[c]);
        overview_.ReplaceRange(mask, OverviewOf(audio), LengthOf(audio), length, TFrameRange{start, end},
                               TOverviewMapping::SameChannel);
        break;
      }
      case 4: {  // swap the two channels over [start, end)
        // Returns before anything has changed, so a mono store simply skips this step.
        if (channels < 2) return;
        mask = 0x0003;
        next->BuildSwap(mask, *current_.store, TFrameRange{start, end});
        // end never exceeds length, because Position draws it from [start, length]. The swap
        // therefore stays inside both vectors.
        for (int64_t f = start; f < end; ++f) std::swap(model[0][f], model[1][f]);
        overview_.SwapBlocks(mask, TFrameRange{start, end});
        break;
      }
      case 5: {  // paste a clip cut from an older version, or from this one
        const Version& from =
            history_.empty() || Uniform(0, 1) == 0 ? current_ : history_[Uniform(0, history_.size() - 1)];
        const int64_t fromLength = LengthOf(from.model);
        const int fromChannels = from.store->Channels();
        TChannelMask clipMask = fromChannels == 1 ? 0x0001 : static_cast<TChannelMask>(Uniform(1, 3));
        // If the clip would have fewer columns than the target has selected channels, the clip is
        // widened to all channels. For example, with clip mask 0x0001 and target mask 0x0003 it
        // becomes both channels.
        if (SelectedChannelCount(clipMask, fromChannels) < selected) clipMask = kAllChannels;
        const int64_t clipStart = Position(0, fromLength);
        const int64_t clipEnd = Position(clipStart, fromLength);
        const int clipChannels = SelectedChannelCount(clipMask, fromChannels);
        TLargeFile clip(clipChannels, 44100);
        clip.BuildExtract(clipMask, *from.store, TFrameRange{clipStart, clipEnd});
        clip.UpdateLength();
        Channels clipModel;
        for (int c : SelectedOf(clipMask, fromChannels))
          clipModel.push_back(Slice(from.model[c], clipStart, clipEnd));
        // The clip is checked on its own first, so a bad extract is not mistaken for a bad paste.
        ExpectReadsAs(clip, clipModel);

        next->BuildPaste(mask, *current_.store, clip, TFrameRange{start, end});
        int k = 0;
        for (int c : SelectedOf(mask, channels)) {
          // Target channel k takes clip column k. After the widening above, the clip has at least
          // as many columns as there are selected channels, and std::min caps the index at the
          // clip's last column.
          model[c] = Splice(model[c], start, end, clipModel[std::min(k++, clipChannels - 1)]);
        }
        overview_.ReplaceRange(mask, OverviewOf(clipModel), LengthOf(clipModel), length,
                               TFrameRange{start, end});
        break;
      }
      case 6: {  // trim to [start, end): all channels keep only the range, some keep it between silence
        // Selecting every channel shortens the store to the range. A partial selection keeps the
        // length and silences the selected channels outside the range.
        if (AllChannelsSelected(mask, channels)) {
          next->BuildExtract(mask, *current_.store, TFrameRange{start, end});
          for (auto& ch : model) ch = Slice(ch, start, end);
        } else {
          next->BuildKeepRange(mask, *current_.store, TFrameRange{start, end});
          for (int c : SelectedOf(mask, channels)) {
            // Builds start zeros, then the kept samples, then zeros up to the old length. For
            // example, length 10, start 3 and end 6 give 3 zeros, 3 samples and 4 zeros.
            model[c] = Splice(std::vector<float>(start), start, start, Slice(model[c], start, end));
            model[c].resize(static_cast<size_t>(length), 0.0f);
          }
        }
        overview_.KeepRange(mask, TFrameRange{start, end});
        break;
      }
      case 7: {  // the selected channels, whole, as a store of their own
        // Only the read-back is checked. The store is dropped and the step returns before any
        // history or overview change.
        TLargeFile picked(selected, 44100);
        picked.BuildSelectChannels(mask, *current_.store);
        picked.UpdateLength();
        Channels pickedModel;
        for (int c : SelectedOf(mask, channels)) pickedModel.push_back(model[c]);
        ExpectReadsAs(picked, pickedModel);
        return;
      }
      default: {  // the overview survives a trip through the snapshot file
        // Reached only for kind 8, because the draw is in 0 to 8. The filter is created with one
        // channel and given the real channel count when loading. Entries are then compared byte
        // for byte.
        overview_.SaveToFile(current_.store->SnapshotFileName());
        TFilter loaded(1);
        loaded.LoadFromFile(channels, current_.store->SnapshotFileName());
        ASSERT_EQ(loaded.Entries().size(), overview_.Entries().size());
        for (size_t c = 0; c < overview_.Entries().size(); ++c) {
          ASSERT_EQ(loaded.Entries()[c].size(), overview_.Entries()[c].size());
          if (overview_.Entries()[c].empty()) continue;
          ASSERT_EQ(0, std::memcmp(loaded.Entries()[c].data(), overview_.Entries()[c].data(),
                                   overview_.Entries()[c].size() * sizeof(Tindextype)));
        }
        return;
      }
    }
    // An edit on one channel of two can leave the channels with different lengths. Zero padding
    // matches what the store reads there.
    Equalize(model);
    next->UpdateLength();

    // The old version goes into the history, like a snapshot onto the undo stack; old ones fall off.
    history_.push_front(std::move(current_));
    current_ = Version{std::move(next), std::move(model)};
    // Keeps at most six old versions and also drops random ones, each with a one-in-six chance per
    // loop. Versions therefore die in any order while others still share their sources.
    while (history_.size() > 6 || (!history_.empty() && Uniform(0, 5) == 0)) {
      history_.erase(history_.begin() + Uniform(0, history_.size() - 1));
    }

    ExpectReadsAs(*current_.store, current_.model);
    if (aligned_) ExpectOverviewMatches();
  }

  void ExpectReadsAs(TLargeFile& store, const Channels& model) {
    const int channels = static_cast<int>(model.size());
    const int64_t length = LengthOf(model);
    ASSERT_EQ(store.Channels(), channels);
    ASSERT_EQ(store.Length(), length);
    for (int c = 0; c < channels; ++c) ASSERT_EQ(store.ChannelLength(c), length);
    const std::vector<float> expected = Interleave(model);

    // ReadAt over everything
    std::vector<float> all(expected.size() + 8, 42.0f);
    ASSERT_EQ(store.ReadAt(kAllChannels, all.data(), length, 0), length);
    all.resize(expected.size());
    ASSERT_EQ(all, expected);

    // ReadAt of one channel from a random place: the other channel reads as zero
    if (length > 0) {
      const int only = static_cast<int>(Uniform(0, channels - 1));
      const int64_t pos = Uniform(0, length - 1);
      const int64_t frames = Uniform(1, length - pos);
      std::vector<float> part(static_cast<size_t>(frames * channels));
      // The mask selects one channel, yet the buffer keeps the full interleaved layout. The
      // unselected slots must come back as zero.
      ASSERT_EQ(store.ReadAt(static_cast<TChannelMask>(1 << only), part.data(), frames, pos), frames);
      for (int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
          ASSERT_EQ(part[f * channels + c], c == only ? model[c][pos + f] : 0.0f) << f;
        }
      }
    }

    // Sequential reads forward and backward through a random window, in random block sizes
    const int64_t windowStart = Uniform(0, length);
    // The window may be empty; then both loops end on their first read.
    const int64_t windowCount = Uniform(0, length - windowStart);
    TStoreReader reader(store);
    reader.SetRange(windowCount, windowStart);
    reader.Seek(TSeekOrigin::RangeStart, 0);
    std::vector<float> forward;
    std::vector<float> block(static_cast<size_t>(3000 * channels));
    // A read of 0 frames ends the loop. Block sizes up to 3000 always fit the buffer of 3000
    // frames.
    for (int64_t got; (got = reader.Read(kAllChannels, block.data(), Uniform(1, 3000))) > 0;) {
      forward.insert(forward.end(), block.begin(), block.begin() + got * channels);
    }
    const std::vector<float> window(expected.begin() + windowStart * channels,
                                    expected.begin() + (windowStart + windowCount) * channels);
    ASSERT_EQ(forward, window);
    reader.Seek(TSeekOrigin::RangeEnd, 0);
    std::vector<float> backward;
    for (int64_t got; (got = reader.ReadBackward(kAllChannels, block.data(), Uniform(1, 3000))) > 0;) {
      // Backward reads deliver blocks from the end toward the start. Putting each block in front
      // rebuilds forward order, so the result must equal the window.
      backward.insert(backward.begin(), block.begin(), block.begin() + got * channels);
    }
    ASSERT_EQ(backward, window);

    // Random access and peak scans as the view uses them
    for (int i = 0; i < 40 && length > 0; ++i) {
      const int64_t index = Uniform(0, length * channels - 1);
      // getraw takes a byte offset: the interleaved sample index times 4, the size of a float.
      ASSERT_EQ(store.getraw(index * 4), expected[index]) << index;
    }
    for (int i = 0; i < 4 && length > 0; ++i) {
      const int64_t from = Uniform(0, length - 1);
      const int64_t count = Uniform(0, 70000);
      const int64_t step = Uniform(1, 300);
      float maxima[2] = {-5.0f, -5.0f};
      float minima[2] = {5.0f, 5.0f};
      float wantMax[2] = {-5.0f, -5.0f};
      float wantMin[2] = {5.0f, 5.0f};
      // The start is a byte offset into the interleaved data. The expected loop visits offsets 0,
      // step, 2·step and so on up to count inclusive, stopping at the end of the store. For
      // example, count 10 with step 4 visits 0, 4 and 8. The initial ±5 lies outside the ±1.2
      // sample range.
      store.ScanPeaks(count, step, maxima, minima, from * channels * 4);
      for (int64_t offset = 0; offset <= count && from + offset < length; offset += step) {
        for (int c = 0; c < channels; ++c) {
          wantMax[c] = std::max(wantMax[c], model[c][from + offset]);
          wantMin[c] = std::min(wantMin[c], model[c][from + offset]);
        }
      }
      for (int c = 0; c < channels; ++c) {
        ASSERT_EQ(maxima[c], wantMax[c]);
        ASSERT_EQ(minima[c], wantMin[c]);
      }
    }
  }

  // Block maxima and minima must be exactly equal. This is only checked when aligned, where every
  // edit falls on block boundaries.
  void ExpectOverviewMatches() {
    const TFilter rebuilt = OverviewOf(current_.model);
    ASSERT_EQ(overview_.Channels(), rebuilt.Channels());
    for (int c = 0; c < rebuilt.Channels(); ++c) {
      const auto& have = overview_.Entries()[c];
      const auto& want = rebuilt.Entries()[c];
      ASSERT_EQ(have.size(), want.size()) << "channel " << c;
      for (size_t b = 0; b < want.size(); ++b) {
        ASSERT_EQ(have[b].max, want[b].max) << "channel " << c << " block " << b;
        ASSERT_EQ(have[b].min, want[b].min) << "channel " << c << " block " << b;
      }
    }
  }

  // Releasing every store lets the test check that no source file outlives its last user.
  void DropEverything() {
    history_.clear();
    current_ = Version{};
  }

 private:
  int64_t Uniform(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }
  // A whole block in aligned mode, otherwise 1 to 3000 frames.
  int64_t Granule() { return aligned_ ? TFilter::kBlockFrames : Uniform(1, 3000); }
  // A position in [lo, hi], on a block boundary when aligned.
  int64_t Position(int64_t lo, int64_t hi) {
    if (!aligned_) return Uniform(lo, hi);
    // Integer division rounds both bounds down to block indices, so the result is a block boundary
    // no greater than hi.
    return Uniform(lo / TFilter::kBlockFrames, hi / TFilter::kBlockFrames) * TFilter::kBlockFrames;
  }

  Channels RandomAudio(int channels, int64_t frames) {
    // Samples range past ±1. The exact comparisons then show that values are stored and read back
    // unchanged, without clipping.
    std::uniform_real_distribution<float> sample(-1.2f, 1.2f);
    Channels audio(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    for (auto& ch : audio) {
      for (float& s : ch) s = sample(rng_);
    }
    return audio;
  }

  // Writes the columns interleaved into a new source with one column per channel.
  static TSourceRef FileSource(const Channels& audio) {
    return testing::MakeSource(Interleave(audio), static_cast<int32_t>(audio.size()));
  }

  std::mt19937_64 rng_;
  bool aligned_;
  Version current_;
  std::deque<Version> history_;
  TFilter overview_;
};

class StoreModelTest : public TempFolderTest, public ::testing::WithParamInterface<int> {};

// The inner block destroys the model, and with it every store, before the temporary files are
// counted.
TEST_P(StoreModelTest, RandomEditsReadBackLikeTheModel) {
  {
    StoreModel model(GetParam(), 20261212 + GetParam(), /*aligned=*/false);
    for (int step = 0; step < 1500; ++step) {
      ASSERT_NO_FATAL_FAILURE(model.Step()) << "step " << step;
    }
    model.DropEverything();
  }
  EXPECT_TRUE(TempFiles().empty()) << "every source file goes with the last version that refers to it";
}

TEST_P(StoreModelTest, BlockAlignedEditsKeepTheOverviewExact) {
  StoreModel model(GetParam(), 4242 + GetParam(), /*aligned=*/true);
  for (int step = 0; step < 1500; ++step) {
    ASSERT_NO_FATAL_FAILURE(model.Step()) << "step " << step;
  }
}

// Each test runs once with mono stores and once with stereo stores.
INSTANTIATE_TEST_SUITE_P(Channels, StoreModelTest, ::testing::Values(1, 2));

}  // namespace
}  // namespace sonvale
