// The view playing a document through a real player on a private sound server: the cursor follows the
// sound and comes back to where playback started, and the status events bracket the playback.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "docfixture.h"
#include "audio/player.h"
#include "ui/waveform/scrollbar64.h"
#include "soundserver.h"
#include "ui/waveform/waveview.h"

namespace sonvale {
namespace {

class ViewPlaybackTest : public testing::DocumentTest {
 protected:
  static void SetUpTestSuite() { server_ = new testing::TSoundServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // Runs the player's hand-overs and Qt's events until `done` holds; false when it did not within `seconds`,
  // which only guards against a hang: a busy machine delivers the player's events late, never out of order.
  bool RunUntil(const std::function<bool()>& done, double seconds = 60.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      host_.ProcessOne(5);
      QCoreApplication::processEvents();
    }
    return true;
  }

  static testing::TSoundServer* server_;
};
testing::TSoundServer* ViewPlaybackTest::server_ = nullptr;

TEST_F(ViewPlaybackTest, TheCursorFollowsTheSoundAndReturnsToWherePlaybackStarted) {
  constexpr int64_t kFrames = 44100;  // one second
  std::vector<float> audio(2 * kFrames);
  for (int64_t f = 0; f < kFrames; ++f) audio[2 * f] = audio[2 * f + 1] = 0.5f * std::sin(f * 0.05f);
  auto document = MakeDocument(audio, 2);
  TPlayer player(-1, host_);  // outlives the view, which takes its reports
  player.SetVolume(0);
  TScrollBar64 bar;
  TWaveView view;
  view.resize(800, 300);
  view.SetScrollBar(&bar);
  view.AttachDocument(*document);
  view.SetPlayer(&player);

  std::vector<bool> statuses;
  std::vector<int64_t> cursors;
  QObject::connect(&view, &TWaveView::playStatusChanged, [&](bool started) { statuses.push_back(started); });
  QObject::connect(&view, &TWaveView::cursorMoved,
                   [&](qint64 position, qint64) { cursors.push_back(position); });
  view.SetSelection(true, 4410, 4410 + 13230);  // 0.3 s from 0.1 s
  view.Play(false);
  ASSERT_TRUE(RunUntil([&] { return !statuses.empty(); })) << "playback never started";
  EXPECT_TRUE(view.Playing());
  EXPECT_FALSE(document->PlaybackFinished);
  ASSERT_TRUE(RunUntil([&] { return !view.Playing(); })) << "playback never ended";

  ASSERT_GE(statuses.size(), 2u);
  EXPECT_TRUE(statuses.front());
  EXPECT_FALSE(statuses.back());
  EXPECT_TRUE(document->PlaybackFinished);
  // While playing, the cursor moved forward through the selection: each report, however late it is handled,
  // says what the device has played by then, and the one that finds the whole range played says its end.
  int64_t furthest = 0;
  for (const int64_t position : cursors) furthest = std::max(furthest, position);
  EXPECT_GT(furthest, 4410 + 4410);
  EXPECT_LE(furthest, 4410 + 13230);
  // Afterwards it is back where playback started, and the selection is as it was.
  EXPECT_EQ(view.CursorPos(), 4410);
  EXPECT_TRUE(view.HasSelection());
  EXPECT_EQ(view.SelStart(), 4410);
  EXPECT_EQ(view.SelEnd(), 4410 + 13230);
}

}  // namespace
}  // namespace sonvale
