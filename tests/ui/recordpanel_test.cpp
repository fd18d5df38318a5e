// The record panel on its own: what each state enables and says, the device list with its default and a
// stored choice, which destinations the active document allows, and the progress line's texts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "recordpanelbuttons.h"
#include "ui/dialogs/shell/recorddialog.h"
#include "ui/waveform/vumeter.h"

namespace sonvale {
namespace {

std::vector<TCaptureDeviceInfo> TwoDevices() {
  TCaptureDeviceInfo mic{"alsa_input.usb-mic", "USB Microphone", 44100, 1, false, false, "PulseAudio"};
  TCaptureDeviceInfo monitor{"sink.monitor", "Monitor of Speakers", 48000, 2, true, true, "PulseAudio"};
  return {mic, monitor};
}

TEST(RecordPanel, EachStateEnablesWhatItShouldAndSaysWhy) {
  TRecordDialog panel;
  panel.show();
  // Before any list: the panel says it is listing, and nothing can start.
  EXPECT_EQ(panel.StatusLabel()->text(), "Listing input devices...");
  ExpectButtons(panel, {false, false, false, false, false});

  panel.ShowDevices(TwoDevices());
  const struct {
    TRecordPanelState state;
    TButtons buttons;
    const char* pauseText;
    bool choosing;  // the device and format can be changed
  } cases[] = {
      {TRecordPanelState::Monitoring, {true, false, false, true, true}, "Pause", true},
      {TRecordPanelState::Recording, {false, true, true, false, true}, "Pause", false},
      {TRecordPanelState::Paused, {false, true, true, false, true}, "Resume", false},
      {TRecordPanelState::Monitoring, {true, false, false, true, true}, "Pause", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    panel.ShowState(c.state);
    ExpectButtons(panel, c.buttons);
    EXPECT_EQ(panel.PauseButton()->text(), c.pauseText);
    EXPECT_EQ(panel.DeviceBox()->isEnabled(), c.choosing);
    EXPECT_EQ(panel.RateBox()->isEnabled(), c.choosing);
    EXPECT_EQ(panel.DestinationButton(TRecordDestination::NewDocument)->isEnabled(), c.choosing);
  }

  // No device: the reason stands where the meter was; Refresh tries again.
  panel.ShowNoDevice("No input device was found.");
  ExpectButtons(panel, {false, false, false, true, false});
  EXPECT_EQ(panel.StatusLabel()->text(), "No input device was found.");
  // An empty list leaves no stale device to pick, and the one chosen is still wanted when it comes back.
  panel.DeviceBox()->setCurrentIndex(0);
  panel.ShowDevices({});
  ExpectButtons(panel, {false, false, false, true, false});
  EXPECT_EQ(panel.DeviceBox()->count(), 0);
  EXPECT_EQ(panel.Value().device, "alsa_input.usb-mic");
  panel.ShowDevices(TwoDevices());
  EXPECT_EQ(panel.Value().device, "alsa_input.usb-mic");
}

TEST(RecordPanel, TheDefaultDeviceIsMarkedAndAStoredOneWins) {
  TRecordDialog panel;
  panel.ShowDevices(TwoDevices());
  EXPECT_EQ(panel.DeviceBox()->currentText(), "Monitor of Speakers (default)");
  EXPECT_EQ(panel.RateBox()->itemText(0), "The device's own (48000 Hz)");

  TRecordChoice stored;
  stored.device = "alsa_input.usb-mic";
  stored.rate = 22050;
  stored.channels = 1;
  TRecordDialog remembered;
  remembered.Load(stored);  // before the list arrives, as the panel opens
  remembered.ShowDevices(TwoDevices());
  EXPECT_EQ(remembered.Value(), stored);
  EXPECT_EQ(remembered.RateBox()->itemText(0), "The device's own (44100 Hz)");

  // A stored device that is gone leaves the default chosen.
  stored.device = "unplugged";
  TRecordDialog gone;
  gone.Load(stored);
  gone.ShowDevices(TwoDevices());
  EXPECT_EQ(gone.Value().device, "sink.monitor");
}

TEST(RecordPanel, DestinationsFollowTheActiveDocument) {
  TRecordDialog panel;
  panel.show();
  panel.ShowDevices(TwoDevices());
  panel.ShowState(TRecordPanelState::Monitoring);
  QRadioButton& insert = *panel.DestinationButton(TRecordDestination::InsertAtCursor);
  QRadioButton& replace = *panel.DestinationButton(TRecordDestination::ReplaceSelection);
  EXPECT_FALSE(insert.isEnabled());
  EXPECT_FALSE(replace.isEnabled());

  panel.ShowDocument({true, true, "talk.wav", 44100, 1});
  EXPECT_TRUE(insert.isEnabled());
  EXPECT_TRUE(replace.isEnabled());
  replace.click();
  EXPECT_EQ(panel.Value().destination, TRecordDestination::ReplaceSelection);
  // Into a document the take has its format: shown, and the new document's boxes are out of the way.
  EXPECT_TRUE(panel.RateBox()->isHidden());
  EXPECT_FALSE(panel.FormatLabel()->isHidden());
  EXPECT_EQ(panel.FormatLabel()->text(), "44100 Hz, Mono: the format of \"talk.wav\"");

  // The selection goes: a replacement is no longer offered, and the take goes to a new document.
  panel.ShowDocument({true, false, "talk.wav", 44100, 1});
  EXPECT_FALSE(replace.isEnabled());
  EXPECT_EQ(panel.Value().destination, TRecordDestination::NewDocument);
  EXPECT_FALSE(panel.RateBox()->isHidden());
}

TEST(RecordPanel, ProgressTexts) {
  const struct {
    double seconds;
    const char* elapsed;
    const char* room;
  } cases[] = {
      {-1, "00:00:00", ""},
      {59.9, "00:00:59", "59 s left on disk"},
      {125, "00:02:05", "2 min left on disk"},
      {3 * 3600 + 12 * 60 + 30, "03:12:30", "3 h 12 min left on disk"},
      {30 * 3600, "30:00:00", "30 h 0 min left on disk"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TRecordDialog::ElapsedText(c.seconds), c.elapsed) << c.seconds;
    EXPECT_EQ(TRecordDialog::RoomText(c.seconds), c.room) << c.seconds;
  }
  EXPECT_EQ(TRecordDialog::DropoutText(0), "No dropouts");
  EXPECT_EQ(TRecordDialog::DropoutText(1), "1 dropout");
  EXPECT_EQ(TRecordDialog::DropoutText(2), "2 dropouts");
}

}  // namespace
}  // namespace sonvale
