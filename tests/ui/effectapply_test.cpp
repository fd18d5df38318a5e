// An effect applied through the editor's own host: the command shows the dialog, the operation runs behind
// the progress dialog over a real file's selection, and Undo brings the samples back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <filesystem>

#include "audiofiles.h"
#include "effects/effectcommands.h"
#include "ui/host/qthost.h"
#include "storefixture.h"
#include "ui/dialogs/effects/volumedialogs.h"
#include "engine/wavfile.h"

namespace sonvale {
namespace {

// Each test gets a one-second 44.1 kHz stereo 16-bit sine, made by ffmpeg in the temp folder and
// loaded into a document that reports through the Qt host.
class EffectApplyTest : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    encoders_.RegisterWriters();
    // Message boxes are recorded, not shown, so the test can check that no error was reported.
    host_.showMessageBox = [this](TMessageKind, const std::string&, const std::string& text) {
      messages_.push_back(text);
    };
    ASSERT_TRUE(
        testing::Ffmpeg(folder_ + "/tone.wav", "sine=f=440:d=1:sample_rate=44100", "-ac 2 -c:a pcm_s16le"));
    document_.LoadFile(folder_ + "/tone.wav");
    ASSERT_TRUE(document_.Ready);
  }

  // Reads the whole document as interleaved floats, Length × Channels of them (44100 × 2 = 88200
  // here), by setting the play range over the full length and filling one buffer.
  std::vector<float> Samples() {
    std::vector<float> out(static_cast<size_t>(document_.Length * document_.Channels));
    document_.SetPlayRange(document_.Length, 0);
    document_.FillPlayBuffer(out.data(), document_.Length);
    return out;
  }

  TQtHost host_;
  TEncManager encoders_;
  Twavefile document_{host_, encoders_};
  std::vector<std::string> messages_;
};

TEST_F(EffectApplyTest, ChangeVolumeHalvesTheSelectionAndUndoRestoresIt) {
  const std::vector<float> before = Samples();
  ASSERT_EQ(before.size(), size_t{2 * 44100});
  // RunEffectCommand blocks in the modal dialog, so a 2 ms timer waits for the volume dialog. It
  // stops first so it acts once, then sets 50 % and clicks OK.
  QTimer poll;
  poll.setInterval(2);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<Tamplifysettings*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll.stop();
    dialog->PercentBar()->setValue(50);
    dialog->OkButton()->click();
  });
  poll.start();
  // The selection runs from frame 1000 to frame 20999, both ends included.
  ASSERT_TRUE(RunEffectCommand(document_, TEffectCommand::ChangeVolume, {true, 1000, 20999}));
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(document_.Modified);
  const std::vector<float> after = Samples();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    // Samples are interleaved, so index 2001 is frame 1000, which is inside and halved.
    const int64_t frame = static_cast<int64_t>(i / 2);
    const float expected = frame >= 1000 && frame <= 20999 ? before[i] * 0.5f : before[i];
    ASSERT_EQ(after[i], expected) << "frame " << frame;
  }
  document_.Undo();
  EXPECT_EQ(Samples(), before);
}

}  // namespace
}  // namespace sonvale
