// The current version stays whole and readable while operations run: the test paints it (peak scans, random
// reads, the overview) from the user-interface thread inside the progress loop while workers build the next
// versions. Run under ThreadSanitizer by `make check-tsan`.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "docfixture.h"

namespace sonvale {
namespace {

using testing::DocumentTest;
using testing::ReadAll;
using testing::TTestHost;

// A test host that paints the document every time the progress loop polls it.
class TPaintingHost : public TTestHost {
 public:
  std::function<void()> paint;
  int paints = 0;

 protected:
  bool CancelRequested() override {
    if (paint) {
      paint();
      ++paints;
    }
    return false;
  }
  void OnProgress(int perMille) override {
    TTestHost::OnProgress(perMille);
    if (paint) {
      paint();
      ++paints;
    }
  }
};

// Negates its input, pausing after each block so that the painter gets many looks at the document while
// the worker runs.
class TSlowNegate : public TEffect {
 public:
  using TEffect::TEffect;
  bool Setup(bool) override { return true; }
  int64_t Process(const float* in, float* out, int64_t frames) override {
    for (int64_t i = 0; i < frames * Context.channels; ++i) out[i] = -in[i];
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return frames;
  }
};

class PaintDuringOperationTest : public DocumentTest {
 protected:
  // Reads the current version as a view paints it and checks it against what the version must hold.
  void Paint(Twavefile& document, const std::vector<float>& expected) {
    const TLargeFile* store = document.Store();
    ASSERT_NE(store, nullptr);
    ASSERT_NE(document.Overview(), nullptr);
    ASSERT_EQ(store->Length() * 2, static_cast<int64_t>(expected.size()));
    float maxima[2] = {-1.0f, -1.0f};
    float minima[2] = {1.0f, 1.0f};
    store->ScanPeaks(4096, 7, maxima, minima, 8 * 100000);
    EXPECT_LE(maxima[0], 1.0f);
    float frame[2];
    for (const int64_t at : {int64_t{0}, int64_t{123457}, store->Length() - 1}) {
      ASSERT_EQ(store->ReadAt(kAllChannels, frame, 1, at), 1);
      ASSERT_EQ(frame[0], expected[static_cast<size_t>(2 * at)]) << at;
    }
    EXPECT_EQ(store->getraw(8 * 5000), expected[2 * 5000]);
    EXPECT_EQ(document.Overview()->BlockCount(), (store->Length() + 1023) / 1024);
  }
};

TEST_F(PaintDuringOperationTest, TheCurrentVersionStaysWholeWhileAnEffectAPasteAndAnUndoRun) {
  TPaintingHost host;
  encoders_.RegisterWriters();
  constexpr int64_t kFrames = 600000;
  std::vector<float> audio(2 * kFrames);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<float>(i % 2000) / 4000.0f;
  auto store = std::make_unique<TLargeFile>(2, 44100);
  store->AppendSourceToAll(testing::MakeSource(audio, 2));
  store->UpdateLength();
  Twavefile document(host, encoders_);
  document.NewFromStore(folder_ + "/paint.wav", std::move(store));

  // An effect over everything: while it runs, the painter must see the original audio.
  std::vector<float> shown = audio;
  host.paint = [&] { Paint(document, shown); };
  ASSERT_TRUE(document.ApplyEffect(std::make_unique<TSlowNegate>(document.EffectContext()),
                                   Twavefile::TEffectRun::Pass, TSelection{false, 0, 0}, "Negating"));
  std::vector<float> negated(audio.size());
  for (size_t i = 0; i < audio.size(); ++i) negated[i] = -audio[i];
  ASSERT_EQ(ReadAll(*document.Store()), negated);

  // A copy and a paste of 100000 frames at the start: while the paste runs, the negated version is shown.
  shown = negated;
  document.Copy(TSelection{true, 0, 99999});
  document.Paste(TPasteMode::Insert, TFrameRange{0, 0});
  ASSERT_EQ(document.Length, kFrames + 100000);

  // Undo runs on the user-interface thread and brings the negated version back whole.
  host.paint = nullptr;
  document.Undo();
  EXPECT_EQ(ReadAll(*document.Store()), negated);
  Paint(document, negated);
  EXPECT_GT(host.paints, 20);
}

}  // namespace
}  // namespace sonvale
