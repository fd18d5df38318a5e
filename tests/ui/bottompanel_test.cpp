// The bottom panel on its own: its fields read back what they show in both forms, and it tells the main
// window when the user applies the fields or picks a position, and only then.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <string>

#include "ui/mainwindow/bottompanel.h"

namespace sonvale {
namespace {

TEST(BottomPanel, TimeFieldsReadBackTheMillisecondsTheyShow) {
  TBottomPanel panel;
  panel.SetScaleMode(0);
  // Zero, under a second, hours with every digit, and the mask's three digits of hours.
  for (const int64_t ms : {int64_t{0}, int64_t{999}, int64_t{3'723'004}, int64_t{359'999'999}}) {
    SCOPED_TRACE(ms);
    panel.SetStartText(TBottomPanel::TimeFieldText(ms));
    panel.SetStopText(TBottomPanel::TimeFieldText(ms + 1));
    EXPECT_EQ(panel.StartMs(), ms);
    EXPECT_EQ(panel.StopMs(), ms + 1);
  }
  panel.SetStartText(panel.ZeroText());
  EXPECT_EQ(panel.StartMs(), 0);
}

TEST(BottomPanel, SampleFieldsReadBackTheFramesTheyShowAndTakeOnlyDigits) {
  TBottomPanel panel;
  panel.SetScaleMode(0);
  panel.SetScaleMode(1);  // from the time form: the mask must go
  EXPECT_TRUE(panel.SelStartField().inputMask().isEmpty());
  EXPECT_EQ(panel.ZeroText(), "0");
  panel.SetStartText("48000");
  panel.SetStopText("123456789012");
  EXPECT_EQ(panel.StartFrame(), 48000);
  EXPECT_EQ(panel.StopFrame(), 123456789012);
  QTest::keyClicks(&panel.SelStartField(), "x");
  EXPECT_EQ(panel.SelStartField().text(), "48000");
}

TEST(BottomPanel, TellsWhenTheUserAppliesOrPicksAndNotWhenTheWindowSetsTheBox) {
  TBottomPanel panel;
  panel.SetScaleMode(1);
  panel.SetSelectionEnabled(true);
  QSignalSpy applied(&panel, &TBottomPanel::selectionApplied);
  QSignalSpy pickStart(&panel, &TBottomPanel::pickStartClicked);
  QSignalSpy pickStop(&panel, &TBottomPanel::pickStopClicked);

  panel.SetSelected(true);
  EXPECT_TRUE(panel.Selected());
  EXPECT_EQ(applied.count(), 0);

  panel.SelectionBox().click();  // the user turns it off
  EXPECT_FALSE(panel.Selected());
  EXPECT_EQ(applied.count(), 1);

  // Enter in a field applies it as a click that turns the box on.
  panel.SetStopText("100");
  QTest::keyClick(&panel.SelStopField(), Qt::Key_Return);
  EXPECT_TRUE(panel.Selected());
  EXPECT_EQ(applied.count(), 2);

  panel.PickStartButton().click();
  panel.PickStopButton().click();
  panel.PickStopButton().click();
  EXPECT_EQ(pickStart.count(), 1);
  EXPECT_EQ(pickStop.count(), 2);

  // Without audio the selection's widgets take no input.
  panel.SetSelectionEnabled(false);
  panel.SelectionBox().click();
  panel.PickStartButton().click();
  EXPECT_EQ(applied.count(), 2);
  EXPECT_EQ(pickStart.count(), 1);
}

// The length beside the fields follows whatever they hold, in their form, while the Selection box is on.
TEST(BottomPanel, TheLengthFollowsTheFieldsInTheirFormWhileTheBoxIsOn) {
  const struct {
    int mode;
    const char* start;
    const char* stop;
    const char* length;
  } cases[] = {
      {1, "1000", "1999", "1000"},  // both ends counted
      {1, "7", "7", "1"},
      {1, "2000", "1999", ""},  // no range
      {1, "", "1999", ""},      // half typed
      {0, "0:00:01.250", "0:01:02.500", "00:01:01.250"},
      {0, "0:00:02.000", "0:00:01.000", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.stop);
    TBottomPanel panel;
    panel.SetScaleMode(c.mode);
    panel.SetSelected(true);
    panel.SetStartText(c.start);
    panel.SetStopText(c.stop);
    EXPECT_EQ(panel.SelLengthField().text().toStdString(), c.length);
  }
  TBottomPanel panel;
  panel.SetScaleMode(1);
  panel.SetStartText("10");
  panel.SetStopText("19");
  EXPECT_EQ(panel.SelLengthField().text(), "");  // the box is off
  panel.SetSelected(true);
  EXPECT_EQ(panel.SelLengthField().text(), "10");
  QTest::keyClick(&panel.SelStopField(), Qt::Key_Backspace);  // the user types: "1"
  EXPECT_EQ(panel.SelLengthField().text(), "");
  QTest::keyClicks(&panel.SelStopField(), "09");
  EXPECT_EQ(panel.SelLengthField().text(), "100");
  EXPECT_TRUE(panel.SelLengthField().isReadOnly());
  panel.SelectionBox().click();
  EXPECT_EQ(panel.SelLengthField().text(), "");
}

}  // namespace
}  // namespace sonvale
