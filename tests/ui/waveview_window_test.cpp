// The view inside its document window: the window keeps the document's channel and playback fields from
// the view's reports, and takes the settings it shows from whoever makes it, not from the global settings.
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>
#include <vector>

#include "docfixture.h"
#include "engine/textformat.h"
#include "engine/utime.h"
#include "ui/document/mdichild.h"
#include "ui/waveform/waveview.h"
#include "viewfixture.h"

namespace sonvale::testing {
namespace {

// Fixture whose windows are built on the host, encoders and test folder from DocumentTest, so a
// test's settings reach the window only through the argument to OpenWindow.
class ViewWindowTest : public DocumentTest {
 protected:
  // A window showing a new stereo document of `frames` frames.
  std::unique_ptr<TMDIChild> OpenWindow(const TDocumentWindowSettings& settings, int64_t frames = 10000) {
    auto window = std::make_unique<TMDIChild>(host_, encoders_, settings);
    // Interleaved stereo: only the even indices (the first channel) get the sine and the second
    // channel stays zero, so 10000 frames make 20000 floats.
    std::vector<float> samples(static_cast<size_t>(2 * frames));
    for (int64_t f = 0; f < frames; ++f) samples[static_cast<size_t>(2 * f)] = Sine(f, 100.0);
    auto source = MakeDocument(samples, 2);
    // The window's document is filled by copying the source document under the name shown.wav in
    // the test folder.
    window->Start(QString::fromStdString(folder_ + "/shown.wav"),
                  [&](Twavefile& document) { document.NewFromDocument(folder_ + "/shown.wav", *source); });
    return window;
  }
};

TEST_F(ViewWindowTest, TheWindowKeepsTheDocumentsFieldsFromTheViewsReports) {
  auto window = OpenWindow({});
  Twavefile& document = window->Document();
  ASSERT_TRUE(document.Ready);
  std::vector<bool> playing;
  QObject::connect(window.get(), &TMDIChild::playingChanged, [&](bool p) { playing.push_back(p); });

  // Mask 0x0002 has only the second channel's bit set, so two channels are not selected; 0x0003
  // sets both bits.
  window->View().SetChannelMask(0x0002);
  EXPECT_EQ(document.FChannelMask, 0x0002);
  EXPECT_FALSE(window->TwoChannelsSelected());
  window->View().SetChannelMask(0x0003);
  EXPECT_EQ(document.FChannelMask, 0x0003);
  EXPECT_TRUE(window->TwoChannelsSelected());

  // Each status report sets the document's PlaybackFinished to its opposite, and the window emits
  // playingChanged once per report.
  window->View().PlayerStatusChanged(true);
  EXPECT_FALSE(document.PlaybackFinished);
  EXPECT_TRUE(window->Playing());
  window->View().PlayerStatusChanged(false);
  EXPECT_TRUE(document.PlaybackFinished);
  EXPECT_FALSE(window->Playing());
  EXPECT_EQ(playing, (std::vector<bool>{true, false}));
}

TEST_F(ViewWindowTest, TheSettingsComeInWithTheWindowAndThroughItsSetters) {
  TDocumentWindowSettings settings;
  settings.undoLevels = 3;
  settings.colors.wavecolor = 0x00123456;
  settings.timeScale = false;
  auto window = OpenWindow(settings);
  TWaveView& view = window->View();
  EXPECT_EQ(window->Document().UndoStack().Limit(), 3);
  EXPECT_EQ(view.Colors().wavecolor, 0x00123456u);
  EXPECT_FALSE(view.TimeRuler());

  // At 44100 frames per second, 4410 frames are 100 ms. The cases switch back to the count scale,
  // so the panel must be rewritten on each change, not only the first.
  view.SetCursorPos(4410);
  const struct {
    bool time;
    std::string shown;
  } cases[] = {{false, CountText(4410)}, {true, MsToTimeText(100)}, {false, CountText(4410)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    window->SetTimeScale(c.time);
    EXPECT_EQ(window->Panel(1).text().toStdString(), "Cursor Position: " + c.shown);
    EXPECT_EQ(view.TimeRuler(), c.time);
  }
  // A cursor moved afterwards is shown in the scale last set.
  view.SetCursorPos(8820);
  EXPECT_EQ(window->Panel(1).text().toStdString(), "Cursor Position: " + CountText(8820));

  // The colors are copied from the view, changed, and handed back through the window, which passes
  // them on to the view.
  TViewColors colors = view.Colors();
  colors.wavecolor = 0x00654321;
  window->SetColors(colors);
  EXPECT_EQ(view.Colors().wavecolor, 0x00654321u);
  window->SetUndoLevels(7);
  EXPECT_EQ(window->Document().UndoStack().Limit(), 7);
}

}  // namespace
}  // namespace sonvale::testing
