// Test support: the plain model that model-based tests hold beside a real document. A model channel is a
// vector of samples; the helpers here say what the document's edits do to such vectors, and check a document
// against a model read piece by piece, so that a model of any length can be compared without holding the
// document's whole content twice.
#pragma once

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/cache.h"
#include "engine/channelmask.h"
#include "engine/wavfile.h"

namespace sonvale::testing {

using Channels = std::vector<std::vector<float>>;

inline int64_t LengthOf(const Channels& m) {
  return static_cast<int64_t>(m[0].size());
}

inline std::vector<float> Interleave(const Channels& m) {
  std::vector<float> out(m[0].size() * m.size());
  for (size_t f = 0; f < m[0].size(); ++f) {
    for (size_t c = 0; c < m.size(); ++c) out[f * m.size() + c] = m[c][f];
  }
  return out;
}

// Pads the shorter channels with silence, as a store does after an edit of some of its channels.
inline void Equalize(Channels& m) {
  size_t longest = 0;
  for (const auto& ch : m) longest = std::max(longest, ch.size());
  for (auto& ch : m) ch.resize(longest, 0.0f);
}

// The channels of a stereo document that the mask selects.
inline std::vector<int> Selected(TChannelMask mask) {
  std::vector<int> channels;
  for (int c = 0; c < 2; ++c) {
    if (ChannelSelected(mask, c)) channels.push_back(c);
  }
  return channels;
}

// ch with [start, end) (end clipped to the channel) replaced by mid.
inline void Splice(std::vector<float>& ch, int64_t start, int64_t end, const std::vector<float>& mid) {
  end = std::max(std::min<int64_t>(end, static_cast<int64_t>(ch.size())), start);
  std::vector<float> out(ch.begin(), ch.begin() + start);
  out.insert(out.end(), mid.begin(), mid.end());
  out.insert(out.end(), ch.begin() + end, ch.end());
  ch = std::move(out);
}

// The clipboard as a paste into `k` selected channels takes it: as it is when the counts match, a mono
// clip on every channel, a stereo clip mixed down to one channel.
inline Channels ClipAsPasted(const Channels& clip, int k) {
  Channels pasted;
  for (int j = 0; j < k; ++j) {
    if (static_cast<int>(clip.size()) == k) {
      pasted.push_back(clip[j]);
    } else if (clip.size() == 1) {
      pasted.push_back(clip[0]);
    } else {
      std::vector<float> mono(clip[0].size());
      for (size_t f = 0; f < mono.size(); ++f) mono[f] = 0.5f * (clip[0][f] + clip[1][f]);
      pasted.push_back(mono);
    }
  }
  return pasted;
}

// A mix paste: `under` (per pasted channel, the document's samples from the paste position on, possibly
// shorter than the clip) added to the pasted clip and clipped to full scale.
inline void MixUnder(Channels& pasted, const Channels& under) {
  for (size_t j = 0; j < pasted.size(); ++j) {
    const size_t n = std::min(pasted[j].size(), under[j].size());
    for (size_t f = 0; f < n; ++f) pasted[j][f] = std::clamp(pasted[j][f] + under[j][f], -1.0f, 1.0f);
  }
}

// Puts a version on top of an undo or redo model stack that keeps at most `limit` versions.
template <class TVersion>
void Remember(std::deque<TVersion>& stack, TVersion version, size_t limit) {
  stack.push_front(std::move(version));
  if (stack.size() > limit) stack.pop_back();
}

// Fills `interleaved` (already sized to (to - from) * channels) with the model's frames [from, to).
using TModelReader = std::function<void(int64_t from, int64_t to, std::vector<float>& interleaved)>;

inline TModelReader ReaderOf(const Channels& m) {
  return [&m](int64_t from, int64_t to, std::vector<float>& out) {
    const size_t channels = m.size();
    for (int64_t f = from; f < to; ++f) {
      for (size_t c = 0; c < channels; ++c) out[(f - from) * channels + c] = m[c][f];
    }
  };
}

// The document is ready and holds exactly the model's `length` frames, and its overview is the one the
// model's samples give, block by block. Reads both in pieces of `chunkFrames` (a multiple of the overview's
// block).
inline void CheckDocument(const Twavefile& document, int64_t length, const TModelReader& model,
                          int64_t chunkFrames = 1 << 18) {
  ASSERT_TRUE(document.Ready);
  ASSERT_EQ(document.Length, length);
  const TLargeFile& store = *document.Store();
  const int channels = store.Channels();
  TFilter rebuilt(channels);
  std::vector<float> have;
  std::vector<float> want;
  for (int64_t from = 0; from < length; from += chunkFrames) {
    const int64_t to = std::min(length, from + chunkFrames);
    have.assign(static_cast<size_t>((to - from) * channels), 0.0f);
    want.assign(have.size(), 0.0f);
    ASSERT_EQ(store.ReadAt(kAllChannels, have.data(), to - from, from), to - from) << "at frame " << from;
    model(from, to, want);
    if (have != want) {
      const auto mismatch = std::mismatch(have.begin(), have.end(), want.begin());
      const int64_t at = mismatch.first - have.begin();
      FAIL() << "frame " << from + at / channels << " channel " << at % channels << ": document "
             << *mismatch.first << ", model " << *mismatch.second;
    }
    rebuilt.Feed(want.data(), static_cast<int64_t>(want.size()));
  }
  rebuilt.Finish();
  for (int c = 0; c < channels; ++c) {
    const auto& have = document.Overview()->Entries()[c];
    const auto& want = rebuilt.Entries()[c];
    ASSERT_EQ(have.size(), want.size()) << "channel " << c;
    for (size_t b = 0; b < want.size(); ++b) {
      ASSERT_EQ(have[b].max, want[b].max) << "channel " << c << " block " << b;
      ASSERT_EQ(have[b].min, want[b].min) << "channel " << c << " block " << b;
    }
  }
}

}  // namespace sonvale::testing
