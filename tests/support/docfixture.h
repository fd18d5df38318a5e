// Test support: documents with known content, run by a TTestHost in a private temporary folder.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "storefixture.h"
#include "testhost.h"
#include "engine/wavfile.h"

namespace sonvale::testing {

class DocumentTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    encoders_.RegisterWriters();
  }

  // A ready document holding `interleaved` (frames * channels floats) in one source, with its overview.
  std::unique_ptr<Twavefile> MakeDocument(const std::vector<float>& interleaved, uint16_t channels,
                                          int32_t rate = 44100) {
    const int64_t frames = static_cast<int64_t>(interleaved.size()) / channels;
    return MakeFilledDocument(
        frames, channels,
        [&](int64_t from, int64_t n, float* out) {
          std::copy_n(interleaved.begin() + from * channels, n * channels, out);
        },
        rate);
  }

  // Fills out with n interleaved frames from frame `from` on.
  using TFill = std::function<void(int64_t from, int64_t n, float* out)>;

  // A ready document of `frames` frames that `fill` writes a piece at a time into one source, with its
  // overview, so that a long document never has to be held in memory whole.
  std::unique_ptr<Twavefile> MakeFilledDocument(int64_t frames, uint16_t channels, const TFill& fill,
                                                int32_t rate = 44100) {
    constexpr int64_t kPiece = 1 << 16;
    auto document = std::make_unique<Twavefile>(host_, encoders_);
    auto store = std::make_unique<TLargeFile>(channels, rate);
    auto overview = std::make_unique<TFilter>(channels);
    if (frames > 0) {
      TSourceRef source = TSampleSource::CreateFile(channels);
      std::vector<float> piece(static_cast<size_t>(kPiece) * channels);
      for (int64_t from = 0; from < frames; from += kPiece) {
        const int64_t n = std::min(kPiece, frames - from);
        fill(from, n, piece.data());
        source->Append(piece.data(), n);
        overview->Feed(piece.data(), n * channels);
      }
      store->AppendSourceToAll(source);
    }
    store->UpdateLength();
    overview->Finish();
    document->NewFromStore(folder_ + "/untitled.wav", std::move(store), std::move(overview));
    return document;
  }

  TTestHost host_;
  TEncManager encoders_;
};

}  // namespace sonvale::testing
